import type { AtemStatus } from '../client/records';

// What the connection bar says about the switcher: a dot and a short text.

export function indicatorConnected(status: AtemStatus | null): boolean {
  return status?.connection === 'connected';
}

export function indicatorText(status: AtemStatus | null, connectUnderWay: boolean): string {
  if (indicatorConnected(status)) {
    if (status!.mode === 'mock') return 'Connected: Mock ATEM';
    return `Connected: ${status!.productIdentifier || 'Unknown ATEM'}`;
  }
  if (status?.connection === 'connecting' || connectUnderWay) return 'Connecting';
  return 'Disconnected';
}

/** Connect needs an address and no connect already under way. */
export function connectEnabled(atemHostField: string, connectUnderWay: boolean): boolean {
  return atemHostField.trim() !== '' && !connectUnderWay;
}
