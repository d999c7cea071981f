import { describe, expect, it } from 'vitest';
import { disableCompanionLan, enableCompanionLan, reloadCompanionLan, typeLanPassword } from '../../src/frame/companionLanAccess';
import {
  chooseMockCount,
  closePreferences,
  loadMockCount,
  openPreferences,
  preferencesFromMenu,
  togglePreference,
} from '../../src/frame/preferences';
import {
  companionControls,
  companionHeading,
  INVALID_MOCK_COUNT,
  MOCK_COUNT_UNSUPPORTED,
  mockCountChoice,
  mockCountOf,
  remotePortText,
} from '../../src/frame/preferencesRules';
import { createStatusMonitor } from '../../src/frame/statusMonitor';
import { fail, ok } from '../../src/util/result';
import { deferred, scriptedBridge, settingsSetup, settle } from './settingsFixture';

const on = { enabled: true, port: 9100 };
const off = { enabled: false };
const failing = { enabled: false, error: 'Companion LAN access could not open port 8092' };

describe('the Companion LAN section', () => {
  it.each([
    ['access on', on, false, 'On'],
    ['access off, while busy', off, true, 'Off'],
    ['no record while loading', null, true, 'Loading...'],
    ['no record and nothing loading', null, false, 'Unavailable'],
  ] as const)('heads %s with its word', (_case, record, busy, word) => {
    expect(companionHeading(record, busy)).toBe(word);
  });

  it.each([
    ['the port given', on, 'Remote: port 9100.'],
    ['8092 without one', off, 'Remote: port 8092.'],
    ['8092 without a record', null, 'Remote: port 8092.'],
  ] as const)('names %s', (_case, record, text) => {
    expect(remotePortText(record)).toBe(text);
  });

  it.each([
    ['7 characters', off, false, 'seven77', { setLabel: 'Enable LAN access', setEnabled: false, retryShown: false, disableShown: false }],
    ['8 characters', off, false, 'eight888', { setLabel: 'Enable LAN access', setEnabled: true, retryShown: false, disableShown: false }],
    ['8 characters while busy', off, true, 'eight888', { setLabel: 'Enable LAN access', setEnabled: false, retryShown: false, disableShown: false }],
    ['no record', null, false, 'eight888', { setLabel: 'Enable LAN access', setEnabled: false, retryShown: true, disableShown: false }],
    ['access on', on, false, 'eight888', { setLabel: 'Change password', setEnabled: true, retryShown: false, disableShown: true }],
    ['access with an error', failing, false, '', { setLabel: 'Enable LAN access', setEnabled: false, retryShown: false, disableShown: true }],
  ] as const)('offers its buttons for %s', (_case, record, busy, password, shown) => {
    expect(companionControls(record, busy, password)).toMatchObject(shown);
    expect(companionControls(record, busy, password).othersEnabled).toBe(!busy);
  });
});

describe('Companion LAN requests', () => {
  it('drops a read that started before an enable, so the enable has the last word', async () => {
    const t = settingsSetup();
    const monitor = createStatusMonitor({ client: t.client as never, frame: t.frame, editor: t.editor });
    const getSwitcherState = async () => ok({ superSources: [], inputs: [] });
    Object.assign(t.client, { getSwitcherState, getCompanionStatus: async () => ok({ verifiedPresetIds: [] }) });
    t.frame.update((s) => {
      s.viewPresent = true;
      s.companionLan = off;
    });
    const slowRead = deferred<ReturnType<typeof ok>>();
    t.answers.getCompanionLan = () => slowRead.promise;
    // A restart's reads end with the Companion LAN record, and set no busy mark of their own.
    const restart = monitor.daemonRestarted(null);
    await settle();
    expect(t.called('getCompanionLan')).toHaveLength(1);
    typeLanPassword(t.ctx, 'password1');
    await enableCompanionLan(t.ctx);
    expect(t.frame.getState().companionLan).toEqual({ enabled: true, port: 8092 });
    slowRead.resolve(ok(off));
    await restart;
    monitor.stop();
    expect(t.frame.getState().companionLan).toEqual({ enabled: true, port: 8092 });
  });

  it('keeps the mark while the frame refresh and the dialog overlap, and drops the refresh answer', async () => {
    const t = settingsSetup();
    const monitor = createStatusMonitor({ client: t.client as never, frame: t.frame, editor: t.editor });
    t.frame.update((s) => {
      s.viewPresent = true;
      s.companionLan = on;
    });
    const refreshRead = deferred<ReturnType<typeof ok>>();
    const dialogRead = deferred<ReturnType<typeof ok>>();
    const reads = [refreshRead, dialogRead];
    t.answers.getCompanionLan = () => reads.shift()!.promise;
    const { vi } = await import('vitest');
    vi.useFakeTimers();
    try {
      monitor.startCompanionLanRefresh();
      await vi.advanceTimersByTimeAsync(5000);
      expect(t.frame.getState().companionRequestUnderWay).toBe(true);
      const dialog = reloadCompanionLan(t.ctx);
      refreshRead.resolve(ok(off));
      await settle();
      // The refresh has ended, the dialog's read has not: still busy, and the old answer is gone.
      expect(t.frame.getState().companionRequestUnderWay).toBe(true);
      expect(t.frame.getState().companionLan).toEqual(on);
      dialogRead.resolve(ok({ enabled: true, port: 9200 }));
      await dialog;
      expect(t.frame.getState().companionLan).toEqual({ enabled: true, port: 9200 });
      expect(t.frame.getState().companionRequestUnderWay).toBe(false);
    } finally {
      monitor.stop();
      vi.useRealTimers();
    }
  });

  it('drops the record on a failed read and shows why', async () => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.companionLan = on));
    t.answers.getCompanionLan = () => fail('Could not load Companion LAN settings (500)');
    await reloadCompanionLan(t.ctx);
    expect(t.frame.getState().companionLan).toBeNull();
    expect(t.prefs.getState().companionError).toBe('Could not load Companion LAN settings (500)');
  });

  it('enables with the typed password and empties the field; a refusal keeps both the password and the record', async () => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.companionLan = off));
    typeLanPassword(t.ctx, 'pässword1');
    t.answers.putCompanionLan = () => fail('The LAN password must be 8 to 128 ASCII characters.');
    await enableCompanionLan(t.ctx);
    expect(t.prefs.getState().companionError).toBe('The LAN password must be 8 to 128 ASCII characters.');
    expect(t.prefs.getState().lanPassword).toBe('pässword1');
    expect(companionHeading(t.frame.getState().companionLan, false)).toBe('Off');

    t.answers.putCompanionLan = (enabled) => ok({ enabled, port: 8092 });
    typeLanPassword(t.ctx, 'password1');
    await enableCompanionLan(t.ctx);
    expect(t.called('putCompanionLan').at(-1)!.args).toEqual([true, 'password1']);
    expect(t.prefs.getState().lanPassword).toBe('');
    expect(t.prefs.getState().companionError).toBeNull();
    expect(t.frame.getState().companionLan).toEqual({ enabled: true, port: 8092 });
  });

  it('sends no password shorter than 8 characters, and disables without one', async () => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.companionLan = on));
    typeLanPassword(t.ctx, 'seven77');
    await enableCompanionLan(t.ctx);
    expect(t.called('putCompanionLan')).toHaveLength(0);
    await disableCompanionLan(t.ctx);
    expect(t.called('putCompanionLan')[0]!.args).toEqual([false]);
    expect(t.frame.getState().companionLan).toEqual({ enabled: false, port: 8092 });
    expect(t.prefs.getState().lanPassword).toBe('seven77');
  });
});

describe('the mock engine count', () => {
  it.each([
    [1, 1],
    [2, 2],
    ['2', 2],
    [0, null],
    [3, null],
    [1.5, null],
    ['', null],
    ['two', null],
    [null, null],
  ] as const)('takes %j as %j', (value, count) => {
    expect(mockCountChoice(value)).toBe(count);
  });

  it.each([
    [{ frameRateHz: 30 }, 1],
    [{ frameRateHz: 30, mockSuperSourceCount: 2 }, 2],
  ])('reads %j as %i engines', (settings, count) => {
    expect(mockCountOf(settings)).toBe(count);
  });

  it('refuses a count other than 1 or 2 before anything is sent, and the dialog stays as it was', async () => {
    const t = settingsSetup();
    await loadMockCount(t.ctx);
    const before = JSON.stringify(t.prefs.getState());
    expect(await chooseMockCount(t.ctx, 3)).toEqual(fail(INVALID_MOCK_COUNT));
    expect(t.called('putServiceSettings')).toHaveLength(0);
    expect(JSON.stringify(t.prefs.getState())).toBe(before);
  });

  it('writes back the settings as read afresh with only the count changed, and reloads the mock switcher', async () => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.currentStatus = { mode: 'mock', connection: 'connected' }));
    t.answers.getServiceSettings = () => ok({ frameRateHz: 50, atemHost: '10.0.0.2', mockSuperSourceCount: 1 });
    expect(await chooseMockCount(t.ctx, '2')).toEqual(ok(undefined));
    expect(t.called('putServiceSettings')[0]!.args).toEqual([{ frameRateHz: 50, atemHost: '10.0.0.2', mockSuperSourceCount: 2 }]);
    expect(t.prefs.getState()).toMatchObject({ mockCount: 2, mockLoading: false, mockError: null });
    expect(t.monitor.loads).toBe(1);
  });

  it('leaves a real switcher unread', async () => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.currentStatus = { mode: 'connected', connection: 'connected' }));
    await chooseMockCount(t.ctx, 2);
    expect(t.monitor.loads).toBe(0);
  });

  it('fails when the service answers without the count, and shows the previous one again', async () => {
    const t = settingsSetup();
    t.answers.getServiceSettings = () => ok({ frameRateHz: 30 });
    t.answers.putServiceSettings = () => ok({ frameRateHz: 30 });
    await loadMockCount(t.ctx);
    expect(t.prefs.getState()).toMatchObject({ mockCount: 1, mockLoaded: true });
    expect(await chooseMockCount(t.ctx, 2)).toEqual(fail(MOCK_COUNT_UNSUPPORTED));
    expect(t.prefs.getState()).toMatchObject({ mockCount: 1, mockLoading: false, mockError: MOCK_COUNT_UNSUPPORTED });
  });

  it('offers a retry after a failed read', async () => {
    const t = settingsSetup();
    t.answers.getServiceSettings = () => fail('Failed to fetch');
    await loadMockCount(t.ctx);
    expect(t.prefs.getState()).toMatchObject({ mockLoaded: false, mockLoading: false, mockError: 'Failed to fetch' });
  });
});

describe('the Shell preferences', () => {
  const stored = { menuBarIcon: false, launchAtLogin: false };

  it('opens afresh: forgets the record and the error, reads Companion and the mock count, then asks the Shell', async () => {
    const answer = deferred<unknown>();
    const shell = scriptedBridge({ get_preferences: () => answer.promise });
    const t = settingsSetup({ bridge: shell.bridge });
    t.prefs.update((s) => {
      s.preferences = { menuBarIcon: true, launchAtLogin: true };
      s.preferencesError = 'an older failure';
    });
    const opening = openPreferences(t.ctx);
    expect(t.prefs.getState()).toMatchObject({ open: true, preferences: null, preferencesError: null, preferencesBusy: true });
    expect(t.called('getCompanionLan')).toHaveLength(1);
    expect(t.called('getServiceSettings')).toHaveLength(1);
    // The menu's Preferences while loading does not reload.
    preferencesFromMenu(t.ctx);
    expect(shell.invoked.map((call) => call.command)).toEqual(['get_preferences']);
    answer.resolve({ menuBarIcon: true, launchAtLogin: false });
    await opening;
    expect(t.prefs.getState()).toMatchObject({ preferences: { menuBarIcon: true, launchAtLogin: false }, preferencesBusy: false });
  });

  it('outside the Shell opens without the Shell part and without being busy', async () => {
    const t = settingsSetup();
    await openPreferences(t.ctx);
    expect(t.prefs.getState()).toMatchObject({ open: true, preferences: null, preferencesBusy: false });
  });

  it('shows why the Shell could not read them', async () => {
    const shell = scriptedBridge({ get_preferences: () => Promise.reject('poisoned lock: another task failed inside') });
    const t = settingsSetup({ bridge: shell.bridge });
    await openPreferences(t.ctx);
    expect(t.prefs.getState()).toMatchObject({
      preferences: null,
      preferencesBusy: false,
      preferencesError: 'poisoned lock: another task failed inside',
    });
  });

  it.each([
    ['the re-read answers', () => ({ menuBarIcon: false, launchAtLogin: true }), 'No app bundle', { menuBarIcon: false, launchAtLogin: true }],
    ['the re-read fails too', () => Promise.reject('window gone'), 'No app bundle Could not refresh preferences: window gone', stored],
  ] as const)('sets a failed box back when %s', async (_case, reread, message, record) => {
    let reads = 0;
    const shell = scriptedBridge({
      get_preferences: () => (reads++ === 0 ? stored : reread()),
      set_launch_at_login: () => Promise.reject('No app bundle'),
    });
    const t = settingsSetup({ bridge: shell.bridge });
    await openPreferences(t.ctx);
    await togglePreference(t.ctx, 'launchAtLogin', true);
    expect(shell.invoked.find((call) => call.command === 'set_launch_at_login')!.args).toEqual({ enabled: true });
    expect(t.prefs.getState()).toMatchObject({ preferences: record, preferencesError: message, preferencesBusy: false });
  });

  it('takes a changed box on success, and does nothing without a record', async () => {
    const shell = scriptedBridge({ get_preferences: () => Promise.reject('not yet'), set_menu_bar_icon: () => null });
    const t = settingsSetup({ bridge: shell.bridge });
    await openPreferences(t.ctx);
    await togglePreference(t.ctx, 'menuBarIcon', true);
    expect(shell.invoked.map((call) => call.command)).toEqual(['get_preferences']);
    t.prefs.update((s) => void (s.preferences = stored));
    await togglePreference(t.ctx, 'menuBarIcon', true);
    expect(t.prefs.getState().preferences).toEqual({ menuBarIcon: true, launchAtLogin: false });
  });

  it('closes with "Done" only when no group is busy', async () => {
    const answer = deferred<ReturnType<typeof ok>>();
    const t = settingsSetup();
    t.answers.getServiceSettings = () => answer.promise;
    const opening = openPreferences(t.ctx);
    await settle();
    closePreferences(t.ctx);
    expect(t.prefs.getState().open).toBe(true);
    answer.resolve(ok({ frameRateHz: 30 }));
    await opening;
    await settle();
    closePreferences(t.ctx);
    expect(t.prefs.getState().open).toBe(false);
  });
});
