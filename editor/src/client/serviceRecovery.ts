// What the Shell is doing about the background service, as the page learns it from the Shell's
// events, and the plain sentence the banner says about it. Pure: the status monitor feeds the events.

/** The Shell's give-up text once automatic recovery has spent its attempts. */
export const RECOVERY_EXHAUSTED_EVENT = 'Automatic daemon recovery failed. Restart the daemon manually.';
const RECOVERY_FAILED_PREFIX = 'Automatic daemon recovery failed: ';

export const RECOVERY_EXHAUSTED_TEXT = 'Orvanta could not restart its background service on its own. Choose Restart service to try again.';

export type ServiceRecovery =
  | { kind: 'running' }
  /** Between the Shell's word that the service stopped and its word that it is back. */
  | { kind: 'down'; reason: string | null; retryInMs: number | null }
  | { kind: 'exhausted' };

export const SERVICE_RUNNING: ServiceRecovery = { kind: 'running' };

export type RecoveryEvent =
  { name: 'daemon-error'; payload: unknown } | { name: 'daemon-recovery-scheduled'; payload: unknown } | { name: 'daemon-restarted' };

function textOf(payload: unknown): string | null {
  if (payload === null || payload === undefined) return null;
  return typeof payload === 'string' ? payload : JSON.stringify(payload);
}

/** The Shell's own failure texts, reworded where they name its machinery instead of the user's words. */
function plainReason(text: string | null): string | null {
  if (text === null) return null;
  if (text.startsWith(RECOVERY_FAILED_PREFIX))
    return `Orvanta could not restart its background service: ${text.slice(RECOVERY_FAILED_PREFIX.length)}`;
  return text;
}

function delayOf(payload: unknown): number | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const delay = (payload as { delayMs?: unknown }).delayMs;
  return typeof delay === 'number' && Number.isFinite(delay) && delay >= 0 ? delay : null;
}

export function recoveryAfter(current: ServiceRecovery, event: RecoveryEvent): ServiceRecovery {
  switch (event.name) {
    case 'daemon-restarted':
      return SERVICE_RUNNING;
    case 'daemon-error': {
      const text = textOf(event.payload);
      if (text === RECOVERY_EXHAUSTED_EVENT) return { kind: 'exhausted' };
      // Once the Shell has given up, only a restart changes that: a late report of the end that led
      // there must not hide the way out.
      if (current.kind === 'exhausted') return current;
      return { kind: 'down', reason: plainReason(text), retryInMs: null };
    }
    case 'daemon-recovery-scheduled': {
      const reason = current.kind === 'down' ? current.reason : null;
      return { kind: 'down', reason, retryInMs: delayOf(event.payload) };
    }
  }
}

function whenText(retryInMs: number): string {
  if (retryInMs < 500) return 'Restarting the background service now…';
  return `Restarting the background service in ${Math.max(1, Math.round(retryInMs / 1000))} s…`;
}

/** The banner's sentence while the service is not running; null once it runs. */
export function recoveryText(recovery: ServiceRecovery): string | null {
  switch (recovery.kind) {
    case 'running':
      return null;
    case 'exhausted':
      return RECOVERY_EXHAUSTED_TEXT;
    case 'down': {
      const parts = [recovery.reason ?? "Orvanta's background service is not running."];
      if (recovery.retryInMs !== null) parts.push(whenText(recovery.retryInMs));
      return parts.join(' ');
    }
  }
}

export function serviceIsDown(recovery: ServiceRecovery): boolean {
  return recovery.kind !== 'running';
}

/** Why Apply and Capture cannot be used while the Shell reports the service down. */
export function serviceDownTooltip(action: 'Apply' | 'Capture'): string {
  return `The background service is not running; ${action} is available again once Orvanta has restarted it`;
}

/**
 * The banner's second line: what the Shell does about the service, when another slot has the first
 * word while the service is down. Null when the first line already says it or the service runs.
 */
export function bannerServiceLine(shownSlot: string, serviceError: string | null, recovery: ServiceRecovery): string | null {
  if (shownSlot === 'serviceError' || !serviceIsDown(recovery)) return null;
  return serviceError || recoveryText(recovery);
}
