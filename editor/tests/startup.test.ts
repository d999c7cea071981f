import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OrvantaBridge } from '../src/client/bridge';
import { startFrame } from '../src/startup';
import { SHELL_EVENTS } from '../src/frame/shellEvents';
import { bannerError, createEditorStore } from '../src/state';
import { createFrameStore } from '../src/state/frameState';
import { fail, ok, type Result } from '../src/util/result';
import { scriptedClient } from './support/scriptedClient';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('start-up and going away', () => {
  function bridgeWith(listen: OrvantaBridge['listen']) {
    return { invoke: () => Promise.resolve(null), listen } as unknown as OrvantaBridge;
  }

  it('reads settings and Companion LAN, and reports their failures through serviceError', async () => {
    const t = scriptedClient();
    t.answers.getServiceSettings = () => fail('Daemon returned 500');
    const editor = createEditorStore();
    const frame = createFrameStore();
    const running = startFrame({ client: t.client, editor, frame, bridge: undefined });
    await running.settled;
    expect(editor.getState().errors.serviceError).toBe('Daemon returned 500');
    expect(frame.getState().companionLan).toEqual({ enabled: true, port: 8092 });
    expect(frame.getState().sourceChoices.map((c) => c.name)).toEqual(['Black', 'Camera 1', 'CAM2', 'Input 9']);
    running.stop();
    const after = t.count('getServiceStatus');
    await vi.advanceTimersByTimeAsync(6000);
    expect(t.count('getServiceStatus')).toBe(after);
    expect(t.count('getCompanionLan')).toBe(1);
  });

  it('takes the address from the settings read, unless one was typed in the live field before it came', async () => {
    for (const [typed, shown] of [
      ['', '192.168.10.240'],
      ['10.0.0.9', '10.0.0.9'],
    ] as const) {
      const t = scriptedClient();
      t.answers.getServiceSettings = () => ok({ frameRateHz: 25, atemHost: '192.168.10.240' });
      const frame = createFrameStore();
      const running = startFrame({ client: t.client, editor: createEditorStore(), frame, bridge: undefined });
      frame.update((s) => {
        s.atemHostField = typed;
      });
      await running.settled;
      expect(frame.getState().atemHostField).toBe(shown);
      expect(frame.getState().frameRateHz).toBe(25);
      running.stop();
    }
  });

  it('fills the preset library in the service order, and leaves it empty when the list cannot be read', async () => {
    const listed = [
      { id: 'b', name: 'Second made', createdAt: '2026-01-02T00:00:00Z', source: { mode: 'mock' }, boxes: [] },
      { id: 'a', name: 'First made', createdAt: '2026-01-01T00:00:00Z', source: { mode: 'mock' }, boxes: [] },
    ];
    const t = scriptedClient();
    t.answers.listPresets = () => ok(listed);
    const editor = createEditorStore();
    const running = startFrame({ client: t.client, editor, frame: createFrameStore(), bridge: undefined });
    await running.settled;
    expect(editor.getState().presetLibrary.map((p) => p.id)).toEqual(['b', 'a']);
    running.stop();

    const failing = scriptedClient();
    failing.answers.listPresets = () => fail('Daemon returned 500');
    const quiet = createEditorStore();
    const second = startFrame({ client: failing.client, editor: quiet, frame: createFrameStore(), bridge: undefined });
    await second.settled;
    expect(quiet.getState().presetLibrary).toEqual([]);
    expect(bannerError(quiet.getState())).toBeNull();
    second.stop();
  });

  it('says in the banner what the service set aside of the library, after the library is filled', async () => {
    const path = '/data/presets/presets.json.unreadable-2027-01-04T09-00-00Z';
    const cases: [string, () => Result<unknown>, string | null][] = [
      ['nothing set aside', () => ok(null), null],
      [
        'two records',
        () => ok({ path, presets: 2, reason: 'Preset 2 needs an id (text)' }),
        `2 presets could not be read and were set aside in ${path}; the rest of the library loaded.`,
      ],
      ['a failed read', () => fail('Daemon returned 500'), 'Could not learn whether presets were set aside: Daemon returned 500'],
    ];
    for (const [name, told, banner] of cases) {
      const t = scriptedClient();
      t.answers.listPresets = () => ok([{ id: 'a', name: 'Kept', createdAt: 't', source: { mode: 'mock' }, boxes: [] }]);
      t.answers.getPresetsSetAside = told;
      const editor = createEditorStore();
      const running = startFrame({ client: t.client, editor, frame: createFrameStore(), bridge: undefined });
      await running.settled;
      expect(
        editor.getState().presetLibrary.map((p) => p.id),
        name,
      ).toEqual(['a']);
      expect(bannerError(editor.getState())?.message ?? null, name).toBe(banner);
      running.stop();
    }
    // A library that could not be listed asks nothing more.
    const unlisted = scriptedClient();
    unlisted.answers.listPresets = () => fail('Daemon returned 500');
    const running = startFrame({ client: unlisted.client, editor: createEditorStore(), frame: createFrameStore(), bridge: undefined });
    await running.settled;
    expect(unlisted.count('getPresetsSetAside')).toBe(0);
    running.stop();
  });

  it('reports the selection at start, again after daemon-restarted, and none when the view goes', async () => {
    const t = scriptedClient();
    const reported: (string | null)[] = [];
    const client = { ...t.client, reportEditorSelection: async (id: string | null) => (reported.push(id), ok(undefined)) };
    const handlers: Record<string, (payload: unknown) => void> = {};
    const bridge = bridgeWith(async (name, handler) => {
      handlers[name] = handler;
      return () => undefined;
    });
    const editor = createEditorStore();
    editor.update((s) => void (s.activePresetId = 'p-1'));
    const running = startFrame({ client, editor, frame: createFrameStore(), bridge });
    await running.settled;
    expect(reported).toEqual(['p-1']);
    editor.update((s) => void (s.activePresetId = 'p-2'));
    await vi.advanceTimersByTimeAsync(0);
    expect(reported).toEqual(['p-1', 'p-2']);
    // Well before the 3000 ms repeat: the restart itself reports.
    handlers['daemon-restarted']!(null);
    await vi.advanceTimersByTimeAsync(10);
    expect(reported).toEqual(['p-1', 'p-2', 'p-2']);
    running.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(reported.at(-1)).toBeNull();
  });

  it('cancels subscriptions made after the view has gone, and a failed subscription goes to connectionError', async () => {
    const unlistened: string[] = [];
    let finish: () => void = () => undefined;
    const made = new Promise<void>((resolve) => (finish = resolve));
    const late = bridgeWith(async (name) => {
      await made;
      return () => unlistened.push(name);
    });
    const running = startFrame({ client: scriptedClient().client, editor: createEditorStore(), frame: createFrameStore(), bridge: late });
    running.stop();
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(unlistened).toHaveLength(SHELL_EVENTS.length);

    // One subscription refused: its failure is reported, and the others that were made are still
    // cancelled when the view goes.
    const partlyUnlistened: string[] = [];
    const partEditor = createEditorStore();
    const partly = bridgeWith(async (name) => {
      if (name === 'native-menu-save-show') throw 'no such event';
      return () => partlyUnlistened.push(name);
    });
    const half = startFrame({ client: scriptedClient().client, editor: partEditor, frame: createFrameStore(), bridge: partly });
    await half.settled;
    await vi.advanceTimersByTimeAsync(0);
    expect(bannerError(partEditor.getState())).toEqual({ slot: 'connectionError', message: 'no such event' });
    expect(partlyUnlistened).toHaveLength(0);
    half.stop();
    expect(partlyUnlistened).toHaveLength(SHELL_EVENTS.length - 1);

    const editor = createEditorStore();
    const refused = startFrame({
      client: scriptedClient().client,
      editor,
      frame: createFrameStore(),
      bridge: bridgeWith(() => Promise.reject('no channel')),
    });
    await refused.settled;
    await vi.advanceTimersByTimeAsync(0);
    expect(bannerError(editor.getState())).toEqual({ slot: 'connectionError', message: 'no channel' });
    refused.stop();
  });
});
