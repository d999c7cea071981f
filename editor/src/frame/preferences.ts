import { bridgeErrorText } from '../client/bridge';
import { fail, ok, type Result } from '../util/result';
import { reloadCompanionLan } from './companionLanAccess';
import {
  INVALID_MOCK_COUNT,
  MOCK_COUNT_UNSUPPORTED,
  mockCountChoice,
  mockCountOf,
  preferencesFrom,
  REFRESH_FAILED,
  TOGGLE_COMMANDS,
  type Preferences,
  type PreferenceToggle,
} from './preferencesRules';
import type { PreferencesDialogState, SettingsContext } from './settingsContext';

// The Preferences dialog: the Shell's preferences, the mock switcher's engines and Companion LAN
// access, three groups that each work on their own.

function change(ctx: SettingsContext, edit: (s: PreferencesDialogState) => void): void {
  ctx.prefs.update(edit);
}

async function readPreferences(ctx: SettingsContext): Promise<Result<Preferences>> {
  try {
    return ok(preferencesFrom(await ctx.bridge!.invoke('get_preferences')));
  } catch (reason) {
    return fail(bridgeErrorText(reason));
  }
}

/** Each opening starts afresh; the mock count, the Companion record and a typed password are kept. */
export async function openPreferences(ctx: SettingsContext): Promise<void> {
  change(ctx, (s) => {
    s.open = true;
    s.preferences = null;
    s.preferencesError = null;
    s.preferencesBusy = ctx.bridge !== undefined;
  });
  void reloadCompanionLan(ctx);
  void loadMockCount(ctx);
  if (!ctx.bridge) return;
  const answer = await readPreferences(ctx);
  change(ctx, (s) => {
    if (answer.ok) s.preferences = answer.value;
    else s.preferencesError = answer.error;
    s.preferencesBusy = false;
  });
}

export function preferencesOpenable(ctx: SettingsContext): boolean {
  return !ctx.prefs.getState().preferencesBusy && !ctx.frame.getState().companionRequestUnderWay;
}

/** The application menu's Preferences: ignored while the dialog is still busy. */
export function preferencesFromMenu(ctx: SettingsContext): void {
  if (preferencesOpenable(ctx)) void openPreferences(ctx);
}

export function dialogClosable(ctx: SettingsContext): boolean {
  const s = ctx.prefs.getState();
  return !s.preferencesBusy && !s.mockLoading && !ctx.frame.getState().companionRequestUnderWay;
}

export function closePreferences(ctx: SettingsContext): void {
  if (!dialogClosable(ctx)) return;
  change(ctx, (s) => {
    s.open = false;
  });
}

/** A ticked or unticked box; on a failure the box shows what the Shell then says it holds. */
export async function togglePreference(ctx: SettingsContext, toggle: PreferenceToggle, enabled: boolean): Promise<void> {
  const { preferences, preferencesBusy } = ctx.prefs.getState();
  if (!ctx.bridge || !preferences || preferencesBusy) return;
  change(ctx, (s) => {
    s.preferencesBusy = true;
    s.preferencesError = null;
  });
  try {
    await ctx.bridge.invoke(TOGGLE_COMMANDS[toggle], { enabled });
    change(ctx, (s) => {
      if (s.preferences) s.preferences = { ...s.preferences, [toggle]: enabled };
    });
  } catch (reason) {
    let message = bridgeErrorText(reason);
    const reread = await readPreferences(ctx);
    if (!reread.ok) message += REFRESH_FAILED + reread.error;
    change(ctx, (s) => {
      if (reread.ok) s.preferences = reread.value;
      s.preferencesError = message;
    });
  }
  change(ctx, (s) => {
    s.preferencesBusy = false;
  });
}

export async function openLogsFolder(ctx: SettingsContext): Promise<void> {
  if (!ctx.bridge || ctx.prefs.getState().preferencesBusy) return;
  change(ctx, (s) => {
    s.preferencesError = null;
    s.preferencesBusy = true;
  });
  let failure: string | null = null;
  try {
    await ctx.bridge.invoke('open_logs_folder');
  } catch (reason) {
    failure = bridgeErrorText(reason);
  }
  change(ctx, (s) => {
    s.preferencesError = failure;
    s.preferencesBusy = false;
  });
}

export async function loadMockCount(ctx: SettingsContext): Promise<void> {
  change(ctx, (s) => {
    s.mockLoading = true;
    s.mockLoaded = false;
    s.mockError = null;
  });
  const answer = await ctx.client.getServiceSettings();
  change(ctx, (s) => {
    if (answer.ok) {
      s.mockCount = mockCountOf(answer.value);
      s.mockLoaded = true;
    } else {
      s.mockError = answer.error;
    }
    s.mockLoading = false;
  });
}

/**
 * Writes the settings back as the service holds them now, with only the engine count changed. A
 * service that answers another count does not know the setting.
 */
export async function chooseMockCount(ctx: SettingsContext, value: unknown): Promise<Result<void>> {
  const count = mockCountChoice(value);
  if (count === null) return fail(INVALID_MOCK_COUNT);
  change(ctx, (s) => {
    s.mockLoading = true;
    s.mockError = null;
  });
  const written = await writeMockCount(ctx, count);
  if (written.ok) {
    change(ctx, (s) => {
      s.mockCount = count;
    });
  }
  // The mock's SuperSources have changed with it; a real switcher's have not.
  const outcome = written.ok && ctx.frame.getState().currentStatus?.mode === 'mock' ? await reloadSwitcher(ctx) : written;
  change(ctx, (s) => {
    if (!outcome.ok) s.mockError = outcome.error;
    s.mockLoading = false;
  });
  return outcome;
}

async function reloadSwitcher(ctx: SettingsContext): Promise<Result<void>> {
  return (await ctx.monitor()?.loadSwitcherState()) ?? ok(undefined);
}

async function writeMockCount(ctx: SettingsContext, count: 1 | 2): Promise<Result<void>> {
  const current = await ctx.client.getServiceSettings();
  if (!current.ok) return current;
  const answer = await ctx.client.putServiceSettings({ ...current.value, mockSuperSourceCount: count });
  if (!answer.ok) return answer;
  if (answer.value.mockSuperSourceCount !== count) return fail(MOCK_COUNT_UNSUPPORTED);
  return ok(undefined);
}
