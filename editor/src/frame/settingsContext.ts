import type { OrvantaBridge } from '../client/bridge';
import type { ServiceClient } from '../client/service';
import { createStore, type EditorStore, type Store } from '../state';
import type { FrameStore } from '../state/frameState';
import type { MockCount, Preferences } from './preferencesRules';
import type { StatusMonitor } from './statusMonitor';

/** The Preferences dialog's own state. The typed LAN password lives here, in memory only. */
export interface PreferencesDialogState {
  open: boolean;
  preferences: Preferences | null;
  preferencesBusy: boolean;
  preferencesError: string | null;
  mockCount: MockCount;
  mockLoaded: boolean;
  mockLoading: boolean;
  mockError: string | null;
  companionError: string | null;
  lanPassword: string;
}

export type PreferencesStore = Store<PreferencesDialogState>;

export function initialPreferencesDialogState(): PreferencesDialogState {
  return {
    open: false,
    preferences: null,
    preferencesBusy: false,
    preferencesError: null,
    mockCount: 1,
    mockLoaded: false,
    mockLoading: false,
    mockError: null,
    companionError: null,
    lanPassword: '',
  };
}

export type SettingsClient = Pick<
  ServiceClient,
  'connectAtem' | 'getServiceStatus' | 'getServiceSettings' | 'putServiceSettings' | 'getCompanionLan' | 'putCompanionLan'
>;

/** What the connection bar and the Preferences dialog work on. */
export interface SettingsContext {
  client: SettingsClient;
  editor: EditorStore;
  frame: FrameStore;
  prefs: PreferencesStore;
  /** Undefined outside the Shell. */
  bridge: OrvantaBridge | undefined;
  /** The running frame's monitor; none before the view has opened or after it went. */
  monitor(): Pick<StatusMonitor, 'loadSwitcherState' | 'startStatusPoll'> | null;
}

export function createSettingsContext(parts: Omit<SettingsContext, 'prefs'> & { prefs?: PreferencesStore }): SettingsContext {
  return { ...parts, prefs: parts.prefs ?? createStore(initialPreferencesDialogState()) };
}
