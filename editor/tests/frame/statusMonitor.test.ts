import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFrameStore, dualEngine, sourceChoicesFrom } from '../../src/state/frameState';
import { createStatusMonitor } from '../../src/frame/statusMonitor';
import { startFrame, type StartupClient } from '../../src/startup';
import { bannerError, createEditorStore } from '../../src/state';
import { fail, ok, type Result } from '../../src/util/result';
import type { OrvantaBridge } from '../../src/client/bridge';

const connected = { mode: 'mock', connection: 'connected' };
const disconnected = { mode: 'mock', connection: 'disconnected' };
const switcher = {
  superSources: [{ id: 0, boxes: [] }, { id: 1, boxes: [] }],
  inputs: [
    { id: 2, shortName: 'CAM2', longName: '' },
    { id: 0, shortName: 'BLK', longName: 'Black' },
    { id: 1, shortName: 'CAM1', longName: 'Camera 1' },
    { id: 9, shortName: '', longName: '' },
  ],
};

/** A client whose answers the test sets, counting the requests it is asked for. */
function scriptedClient() {
  const calls: Record<string, number> = {};
  const answers: Record<string, () => Result<unknown>> = {
    getServiceStatus: () => ok(connected),
    getCompanionStatus: () => ok({ verifiedPresetIds: ['a'], superSourceIds: [0, 1] }),
    getSwitcherState: () => ok(switcher),
    getServiceSettings: () => ok({ frameRateHz: 25, atemHost: '10.0.0.9' }),
    getCompanionLan: () => ok({ enabled: true, port: 8092 }),
    listPresets: () => ok([]),
    reportEditorSelection: () => ok(undefined),
  };
  const client = Object.fromEntries(
    Object.keys(answers).map((name) => [
      name,
      async () => {
        calls[name] = (calls[name] ?? 0) + 1;
        return answers[name]!();
      },
    ]),
  ) as unknown as StartupClient;
  return { client, calls, answers, count: (name: string) => calls[name] ?? 0 };
}

function setup() {
  const scripted = scriptedClient();
  const frame = createFrameStore();
  const editor = createEditorStore();
  frame.update((s) => void (s.viewPresent = true));
  const monitor = createStatusMonitor({ client: scripted.client, frame, editor });
  return { ...scripted, frame, editor, monitor };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the status poll', () => {
  it('waits 500 ms after each cycle, reads status and Companion status while connected', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    expect(t.count('getServiceStatus')).toBe(1);
    expect(t.frame.getState().verifiedPresetIds).toEqual(['a']);
    await vi.advanceTimersByTimeAsync(499);
    expect(t.count('getServiceStatus')).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.count('getServiceStatus')).toBe(2);
    expect(t.count('getCompanionStatus')).toBe(2);
    expect(dualEngine(t.frame.getState())).toBe(true);
    t.monitor.stop();
  });

  it('writes the frame only when a poll reads something new, so unchanged reads render nothing', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    const settled = t.frame.getVersion();
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.count('getServiceStatus')).toBe(5);
    expect(t.frame.getVersion()).toBe(settled);

    t.answers.getCompanionStatus = () => ok({ verifiedPresetIds: ['a', 'b'], superSourceIds: [0, 1] });
    await vi.advanceTimersByTimeAsync(500);
    expect(t.frame.getState().verifiedPresetIds).toEqual(['a', 'b']);
    const afterCompanion = t.frame.getVersion();
    expect(afterCompanion).toBeGreaterThan(settled);

    t.answers.getServiceStatus = () => ok({ ...connected, mode: 'atem' });
    await vi.advanceTimersByTimeAsync(500);
    expect(t.frame.getState().currentStatus).toEqual({ ...connected, mode: 'atem' });
    expect(t.frame.getVersion()).toBeGreaterThan(afterCompanion);
    t.monitor.stop();
  });

  it('reads the switcher once when the status turns connected, and a failure goes to actionError', async () => {
    const t = setup();
    t.answers.getServiceStatus = () => ok(disconnected);
    await t.monitor.readInitialStatus();
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.count('getSwitcherState')).toBe(0);
    t.answers.getServiceStatus = () => ok(connected);
    t.answers.getSwitcherState = () => fail('Daemon returned 500');
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.count('getSwitcherState')).toBe(1);
    expect(t.editor.getState().errors.actionError).toBe('Daemon returned 500');
    t.monitor.stop();
  });

  it("the reload on a new connection clears the last action's failure, which a successful reload leaves cleared", async () => {
    const t = setup();
    t.answers.getServiceStatus = () => ok(disconnected);
    await t.monitor.readInitialStatus();
    t.editor.update((s) => void (s.errors.actionError = 'Could not load the preset'));
    await vi.advanceTimersByTimeAsync(500);
    expect(t.editor.getState().errors.actionError).toBe('Could not load the preset');
    t.answers.getServiceStatus = () => ok(connected);
    await vi.advanceTimersByTimeAsync(500);
    expect(t.count('getSwitcherState')).toBe(1);
    expect(t.editor.getState().errors.actionError).toBeNull();
    t.monitor.stop();
  });

  it('a daemon-error during the first status read wins over its late answer: no status, no poll', async () => {
    const t = setup();
    let answer: (value: Result<unknown>) => void = () => undefined;
    (t.client as unknown as { getServiceStatus: () => Promise<Result<unknown>> }).getServiceStatus = () =>
      new Promise((resolve) => (answer = resolve));
    const first = t.monitor.readInitialStatus();
    t.monitor.daemonError('The service could not start');
    answer(ok(connected));
    await first;
    expect(t.frame.getState().currentStatus).toBeNull();
    (t.client as unknown as { getServiceStatus: () => Promise<Result<unknown>> }).getServiceStatus = async () => {
      t.calls.late = (t.calls.late ?? 0) + 1;
      return ok(connected);
    };
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.count('late')).toBe(0);
    expect(t.count('getCompanionStatus')).toBe(0);
    t.monitor.stop();
  });

  it('a Companion status without the map or the engine ids leaves an empty map and the switch ids as read', async () => {
    const t = setup();
    await t.monitor.loadSwitcherState();
    t.frame.update((s) => void (s.verifiedPresetIdsBySuperSource = { '0': ['old'] }));
    t.answers.getCompanionStatus = () => ok({ verifiedPresetIds: ['b'] });
    await t.monitor.readInitialStatus();
    expect(t.frame.getState().verifiedPresetIds).toEqual(['b']);
    expect(t.frame.getState().verifiedPresetIdsBySuperSource).toEqual({});
    expect(t.frame.getState().superSourceIds).toEqual([0, 1]);
    t.answers.getCompanionStatus = () => ok({ verifiedPresetIds: [], verifiedPresetIdsBySuperSource: { '1': ['c'] }, superSourceIds: [0] });
    await vi.advanceTimersByTimeAsync(500);
    expect(t.frame.getState().verifiedPresetIdsBySuperSource).toEqual({ '1': ['c'] });
    expect(t.frame.getState().superSourceIds).toEqual([0]);
    expect(dualEngine(t.frame.getState())).toBe(false);
    t.monitor.stop();
  });

  it('keeps the previous status when a read fails, and empties the verified lists when Companion fails', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    t.answers.getServiceStatus = () => fail('Daemon returned 503');
    t.answers.getCompanionStatus = () => fail('Daemon returned 503');
    await vi.advanceTimersByTimeAsync(500);
    expect(t.frame.getState().currentStatus).toEqual(connected);
    expect(t.frame.getState().verifiedPresetIds).toEqual([]);
    t.monitor.stop();
  });

  it('starting again ends the older chain: one cycle per 500 ms, not two', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    t.monitor.startStatusPoll();
    t.monitor.startStatusPoll();
    const before = t.count('getServiceStatus');
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.count('getServiceStatus') - before).toBe(4);
    t.monitor.stop();
  });

  it('daemon-error stops polling until daemon-restarted, which reads again and clears serviceError', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    t.monitor.daemonError('The service ended');
    expect(t.frame.getState().currentStatus).toBeNull();
    expect(t.editor.getState().errors.serviceError).toBe('The service ended');
    const stopped = t.count('getServiceStatus');
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.count('getServiceStatus')).toBe(stopped);
    await t.monitor.daemonRestarted(null);
    expect(t.editor.getState().errors.serviceError).toBeNull();
    expect(t.count('getSwitcherState')).toBe(1);
    await vi.advanceTimersByTimeAsync(500);
    expect(t.count('getServiceStatus')).toBe(stopped + 2);
    t.monitor.stop();
  });

  it('daemon-restarted with a failing read shows that failure instead of its notice', async () => {
    const t = setup();
    t.answers.getCompanionLan = () => fail('Could not load Companion LAN settings (500)');
    await t.monitor.daemonRestarted('Restarted after a crash');
    expect(t.editor.getState().errors.serviceError).toBe('Could not load Companion LAN settings (500)');
    t.monitor.stop();
  });

  it('drops a Companion LAN answer that a restart overtook', async () => {
    const t = setup();
    t.frame.update((s) => void (s.companionLan = { enabled: true }));
    let release: (value: Result<unknown>) => void = () => undefined;
    t.answers.getCompanionLan = () => ok({ enabled: true, port: 1 });
    const slow = new Promise<Result<unknown>>((resolve) => (release = resolve));
    (t.client as unknown as { getCompanionLan: () => Promise<Result<unknown>> }).getCompanionLan = () => slow;
    t.monitor.startCompanionLanRefresh();
    await vi.advanceTimersByTimeAsync(5000);
    t.frame.update((s) => void (s.companionRequestGeneration += 1));
    release(ok({ enabled: false, port: 2 }));
    await vi.advanceTimersByTimeAsync(0);
    expect(t.frame.getState().companionLan).toEqual({ enabled: true });
    t.monitor.stop();
  });
});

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
    expect(unlistened).toHaveLength(9);

    // One subscription refused: its failure is reported, and the eight that were made are still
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
    expect(partlyUnlistened).toHaveLength(8);

    const editor = createEditorStore();
    const refused = startFrame({ client: scriptedClient().client, editor, frame: createFrameStore(), bridge: bridgeWith(() => Promise.reject('no channel')) });
    await refused.settled;
    await vi.advanceTimersByTimeAsync(0);
    expect(bannerError(editor.getState())).toEqual({ slot: 'connectionError', message: 'no channel' });
    refused.stop();
  });
});

describe('source choices', () => {
  it('are black first, then every other input by id, named long, short, or by id', () => {
    expect(sourceChoicesFrom(switcher as never)).toEqual([
      { id: 0, name: 'Black' },
      { id: 1, name: 'Camera 1' },
      { id: 2, name: 'CAM2' },
      { id: 9, name: 'Input 9' },
    ]);
  });
});
