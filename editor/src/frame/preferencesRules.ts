import type { CompanionLanSettings, ServiceSettings } from '../client/records';

// The Preferences dialog's rules, apart from its store and its panel.

/** The Shell's preferences as the dialog shows them. */
export interface Preferences {
  menuBarIcon: boolean;
  launchAtLogin: boolean;
}

export type PreferenceToggle = keyof Preferences;

export const TOGGLE_COMMANDS: Record<PreferenceToggle, 'set_menu_bar_icon' | 'set_launch_at_login'> = {
  menuBarIcon: 'set_menu_bar_icon',
  launchAtLogin: 'set_launch_at_login',
};

export const REFRESH_FAILED = ' Could not refresh preferences: ';
export const INVALID_MOCK_COUNT = 'Invalid mock SuperSource engine count';
export const MOCK_COUNT_UNSUPPORTED = 'The daemon does not support the mock SuperSource engine setting';
export const MIN_LAN_PASSWORD_LENGTH = 8;
export const LOCAL_PORT = 8090;
export const DEFAULT_LAN_PORT = 8092;

/** The Shell answers a record of two flags; anything but true reads as off. */
export function preferencesFrom(answer: unknown): Preferences {
  const record = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<string, unknown>;
  return { menuBarIcon: record.menuBarIcon === true, launchAtLogin: record.launchAtLogin === true };
}

export type MockCount = 1 | 2;

/** Only one or two engines; anything else is refused before it is sent. */
export function mockCountChoice(value: unknown): MockCount | null {
  const count = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return count === 1 || count === 2 ? count : null;
}

/** A service that keeps no count has one engine. */
export function mockCountOf(settings: ServiceSettings): MockCount {
  return settings.mockSuperSourceCount === 2 ? 2 : 1;
}

export type CompanionHeading = 'On' | 'Off' | 'Loading...' | 'Unavailable';

export function companionHeading(record: CompanionLanSettings | null, busy: boolean): CompanionHeading {
  if (record) return record.enabled ? 'On' : 'Off';
  return busy ? 'Loading...' : 'Unavailable';
}

export function remotePortText(record: CompanionLanSettings | null): string {
  return `Remote: port ${record?.port ?? DEFAULT_LAN_PORT}.`;
}

export function passwordLongEnough(password: string): boolean {
  return password.length >= MIN_LAN_PASSWORD_LENGTH;
}

export interface CompanionControls {
  setLabel: 'Change password' | 'Enable LAN access';
  setEnabled: boolean;
  /** Offered only without a record, and "Disable LAN access" only for access that is on or failing. */
  retryShown: boolean;
  disableShown: boolean;
  othersEnabled: boolean;
}

export function companionControls(record: CompanionLanSettings | null, busy: boolean, password: string): CompanionControls {
  return {
    setLabel: record?.enabled ? 'Change password' : 'Enable LAN access',
    setEnabled: !busy && record !== null && passwordLongEnough(password),
    retryShown: record === null,
    disableShown: record !== null && (record.enabled || Boolean(record.error)),
    othersEnabled: !busy,
  };
}
