import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFrameStore, dualEngine, sourceChoicesFrom, sourceOptionsFor } from '../../src/state/frameState';
import { createStatusMonitor, sameStatus } from '../../src/frame/statusMonitor';
import { createEditorStore } from '../../src/state';
import { fail, ok, type Result } from '../../src/util/result';
import { connected, disconnected, scriptedClient, switcher } from '../support/scriptedClient';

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

  it('tells of each cycle that saw the switcher connected, and of none while it is not', async () => {
    const scripted = scriptedClient();
    const frame = createFrameStore();
    const editor = createEditorStore();
    frame.update((s) => void (s.viewPresent = true));
    let told = 0;
    const monitor = createStatusMonitor({ client: scripted.client, frame, editor, onConnectedCycle: () => void (told += 1) });
    await monitor.readInitialStatus();
    expect(told).toBe(0);
    await vi.advanceTimersByTimeAsync(1500);
    expect(told).toBe(3);
    scripted.answers.getServiceStatus = () => ok(disconnected);
    await vi.advanceTimersByTimeAsync(500);
    expect(told).toBe(3);
    await vi.advanceTimersByTimeAsync(1500);
    expect(told).toBe(3);
    expect(scripted.count('getServiceStatus')).toBe(8);
    monitor.stop();
  });

  it('takes a status that differs only in the time the service stamped on it for the same, so an idle poll writes nothing', async () => {
    const t = setup();
    let reads = 0;
    // The service stamps each answer with the time it was made, as the real one does.
    const stamped = (status: object) => () => ok({ ...status, updatedAt: new Date(Date.UTC(2026, 0, 1, 0, 0, reads++)).toISOString() });
    t.answers.getServiceStatus = stamped(connected);
    await t.monitor.readInitialStatus();
    const settled = t.frame.getVersion();
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.count('getServiceStatus')).toBe(5);
    expect(t.frame.getVersion()).toBe(settled);

    // What the time stamp comes with still counts.
    t.answers.getServiceStatus = stamped(disconnected);
    await vi.advanceTimersByTimeAsync(500);
    expect(t.frame.getState().currentStatus?.connection).toBe('disconnected');
    expect(t.frame.getVersion()).toBeGreaterThan(settled);
    t.monitor.stop();
  });

  it.each([
    ['none and none', null, null, true],
    ['none and one', null, { mode: 'mock', connection: 'connected' }, false],
    ['the same but for the time stamp', { ...connected, updatedAt: 'a' }, { ...connected, updatedAt: 'b' }, true],
    ['a stamp on one only', connected, { ...connected, updatedAt: 'b' }, true],
    ['members in another order', { mode: 'mock', connection: 'connected' }, { connection: 'connected', mode: 'mock' }, true],
    ['another connection', { ...connected, updatedAt: 'a' }, { ...disconnected, updatedAt: 'a' }, false],
    ['another host', { ...connected, connectedHost: '10.0.0.1' }, { ...connected, connectedHost: '10.0.0.2' }, false],
  ])('compares statuses: %s', (_name, a, b, same) => {
    expect(sameStatus(a, b)).toBe(same);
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

  it.each([
    ['text as it is', 'The service ended', 'The service ended'],
    ['a number as its digits', 3, '3'],
    ['an object as its JSON, not as [object Object]', { reason: 'crashed' }, '{"reason":"crashed"}'],
  ])('daemon-error shows %s', async (_name, payload, shown) => {
    const t = setup();
    await t.monitor.readInitialStatus();
    t.monitor.daemonError(payload);
    expect(t.editor.getState().errors.serviceError).toBe(shown);
    t.monitor.stop();
  });

  it('follows the Shell through a stop, its announced attempts and its give-up, until a restart', async () => {
    const t = setup();
    await t.monitor.readInitialStatus();
    t.monitor.daemonError("Orvanta's background service was stopped by signal 9.");
    expect(t.frame.getState().serviceRecovery.kind).toBe('down');
    t.monitor.recoveryScheduled({ attempt: 2, delayMs: 5000 });
    expect(t.editor.getState().errors.serviceError).toBe(
      "Orvanta's background service was stopped by signal 9. Restarting the background service in 5 s…",
    );
    t.monitor.daemonError('Automatic daemon recovery failed. Restart the daemon manually.');
    t.monitor.daemonError("Orvanta's background service was stopped by signal 9.");
    expect(t.frame.getState().serviceRecovery.kind).toBe('exhausted');
    expect(t.editor.getState().errors.serviceError).toMatch(/^Orvanta could not restart its background service on its own/);
    await t.monitor.daemonRestarted(null);
    expect(t.frame.getState().serviceRecovery.kind).toBe('running');
    expect(t.editor.getState().errors.serviceError).toBeNull();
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

describe('source choices', () => {
  it('are black first, then every other input by id, named long, short, or by id', () => {
    expect(sourceChoicesFrom(switcher as never)).toEqual([
      { id: 0, name: 'Black' },
      { id: 1, name: 'Camera 1' },
      { id: 2, name: 'CAM2' },
      { id: 9, name: 'Input 9' },
    ]);
  });

  const box = ['superSourceBox'];
  const noBox = ['auxiliary', 'multiviewer'];
  it.each([
    ['a switcher that says nothing of uses offers every input', [undefined, undefined, undefined], [0, 1, 4010]],
    ['inputs without the box use are left out', [box, box, noBox], [0, 1]],
    ['black stays first even when the switcher lists it without the box use', [noBox, box, noBox], [0, 1]],
    ['an empty list of uses is no box use', [box, [], box], [0, 4010]],
  ])('%s', (_, uses, offered) => {
    const state = {
      superSources: [],
      inputs: [0, 1, 4010].map((id, i) => ({
        id,
        shortName: `S${id}`,
        longName: `Long ${id}`,
        ...(uses[i] === undefined ? {} : { availability: uses[i] }),
      })),
    };
    expect(sourceChoicesFrom(state).map((choice) => choice.id)).toEqual(offered);
    expect(sourceChoicesFrom(state)[0]).toEqual({ id: 0, name: 'Black' });
  });

  it("keep a box's source that is no longer offered at the top, marked as not available", () => {
    const choices = [
      { id: 0, name: 'Black' },
      { id: 1, name: 'Camera 1' },
    ];
    const names = new Map([[4010, 'K1M']]);
    expect(sourceOptionsFor(choices, 1, names)).toEqual([
      { id: 0, label: '0 · Black', available: true },
      { id: 1, label: '1 · Camera 1', available: true },
    ]);
    expect(sourceOptionsFor(choices, 4010, names)).toEqual([
      { id: 4010, label: '4010 · K1M (not available)', available: false },
      { id: 0, label: '0 · Black', available: true },
      { id: 1, label: '1 · Camera 1', available: true },
    ]);
    expect(sourceOptionsFor(choices, 77, names)[0]).toEqual({ id: 77, label: '77 (not available)', available: false });
  });
});
