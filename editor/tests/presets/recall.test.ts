import { describe, expect, it, vi } from 'vitest';
import type { RecallRequest } from '../../src/client/service';
import type { RecallResult } from '../../src/client/records';
import { createFrameStore, type FrameStore } from '../../src/state/frameState';
import {
  applyAgain,
  applyToSwitcher,
  captureOffer,
  applyTooltip,
  canApply,
  canApplyAgain,
  CUT_SHORT_TEXT,
  recallRunning,
} from '../../src/presets/recall';
import { SERVICE_NOT_ANSWERING } from '../../src/client/gate';
import { recallSummaryText } from '../../src/presets/recallOutcome';
import { createEditorStore, type EditorStore } from '../../src/state';
import { fail, ok, type Result } from '../../src/util/result';

function plan(...actions: string[]): RecallResult['plan'] {
  return { actions: actions.map((action) => ({ action })) };
}

describe('the recall summary', () => {
  it.each([
    ['superseded', { result: 'superseded', plan: plan('move') }, true, null, 'Recall superseded by a newer recall'],
    ['another result value', { result: 'connection-changed', plan: plan('move') }, true, 1, 'Recall cancelled because the ATEM connection changed'],
    [
      'completed, nothing changed',
      { result: 'completed', plan: plan('unchanged', 'unchanged', 'unchanged', 'unchanged') },
      true,
      null,
      'Live recall completed: 0 boxes changed',
    ],
    [
      'completed, one box, mock',
      { result: 'completed', plan: plan('unchanged', 'enter', 'unchanged', 'unchanged') },
      false,
      null,
      'Mock recall completed: 1 box changed',
    ],
    [
      'completed, four boxes, live',
      { result: 'completed', plan: plan('move', 'exit', 'cut', 'hide-cut') },
      true,
      null,
      'Live recall completed: 4 boxes changed',
    ],
    [
      'completed on engine 2 while both engines',
      { result: 'completed', plan: plan('move', 'move', 'update', 'unchanged') },
      true,
      1,
      'Live recall to SuperSource 2 completed: 3 boxes changed',
    ],
    [
      'completed on engine 1 while both engines, mock',
      { result: 'completed', plan: plan('enter') },
      false,
      0,
      'Mock recall to SuperSource 1 completed: 1 box changed',
    ],
  ] as const)('%s', (_name, result, live, engine, text) => {
    expect(recallSummaryText(result as RecallResult, live, engine)).toBe(text);
  });
});

/** A recall client whose answers the test releases one by one, in any order. */
function heldClient() {
  const requests: RecallRequest[] = [];
  const pending: ((answer: Result<RecallResult>) => void)[] = [];
  const client = {
    recallPreset: (request: RecallRequest) => {
      requests.push(request);
      return new Promise<Result<RecallResult>>((resolve) => pending.push(resolve));
    },
  };
  return { client, requests, answer: (i: number, answer: Result<RecallResult>) => pending[i]!(answer) };
}

function setup(status: { mode: string; connection: string } | null, superSourceIds: number[] = [0]) {
  const editor: EditorStore = createEditorStore();
  const frame: FrameStore = createFrameStore();
  editor.update((s) => void (s.activePresetId = 'p-1'));
  frame.update((s) => {
    s.currentStatus = status;
    s.superSourceIds = superSourceIds;
  });
  return { editor, frame };
}

const completed = (n: number): Result<RecallResult> =>
  ok({ result: 'completed', plan: plan(...Array.from({ length: 4 }, (_, i) => (i < n ? 'move' : 'unchanged'))) });

describe('Apply', () => {
  it('does nothing without a status or an active preset', async () => {
    for (const [status, active] of [
      [null, 'p-1'],
      [{ mode: 'mock', connection: 'connected' }, null],
    ] as const) {
      const { editor, frame } = setup(status);
      editor.update((s) => void (s.activePresetId = active));
      const held = heldClient();
      await applyToSwitcher({ client: held.client, editor, frame });
      expect(held.requests).toHaveLength(0);
      expect(editor.getState().recallSequence).toBe(0);
      expect(editor.getState().recallSummary).toBe('');
    }
  });

  it('sends the stage\u2019s layout and motion, live while connected, to the chosen engine', async () => {
    const { editor, frame } = setup({ mode: 'mock', connection: 'connected' }, [0, 1]);
    editor.update((s) => {
      s.poses[2]!.enabled = true;
      s.poses[2]!.x = 1234;
      s.motion.transitionDurationMs = 2000;
      s.selectedEngine = 1;
    });
    const held = heldClient();
    const applying = applyToSwitcher({ client: held.client, editor, frame });
    const sent = held.requests[0]!;
    expect(sent).toMatchObject({ presetId: 'p-1', live: true, superSourceId: 1 });
    expect(sent.superSource.boxes[2]).toMatchObject({ id: 2, enabled: true, x: 1234 });
    expect(sent.motion?.masterDurationMs).toBe(2000);
    held.answer(0, completed(3));
    await applying;
    expect(editor.getState().recallSummary).toBe('Live recall to SuperSource 2 completed: 3 boxes changed');
  });

  it('shows only the latest click\u2019s outcome: an overtaken answer or failure is dropped', async () => {
    const { editor, frame } = setup({ mode: 'mock', connection: 'disconnected' });
    const held = heldClient();
    const first = applyToSwitcher({ client: held.client, editor, frame });
    const second = applyToSwitcher({ client: held.client, editor, frame });
    held.answer(0, fail('Daemon returned 500'));
    await first;
    expect(editor.getState().errors.actionError).toBeNull();
    held.answer(1, completed(1));
    await second;
    expect(editor.getState().recallSummary).toBe('Mock recall completed: 1 box changed');

    const third = applyToSwitcher({ client: held.client, editor, frame });
    expect(editor.getState().recallSummary).toBe('');
    const fourth = applyToSwitcher({ client: held.client, editor, frame });
    held.answer(3, fail('SuperSource 2 is not available on this switcher'));
    await fourth;
    held.answer(2, completed(4));
    await third;
    expect(editor.getState().errors.actionError).toBe('SuperSource 2 is not available on this switcher');
    expect(editor.getState().recallSummary).toBe('');
  });

  it('leaves the stage and its history as they were', async () => {
    const { editor, frame } = setup({ mode: 'connected', connection: 'connected' });
    const before = JSON.stringify({ poses: editor.getState().poses, motion: editor.getState().motion, history: editor.getState().history });
    const held = heldClient();
    const applying = applyToSwitcher({ client: held.client, editor, frame });
    held.answer(0, fail('Box 1 x is outside -4800..4800'));
    await applying;
    expect(editor.getState().errors.actionError).toBe('Box 1 x is outside -4800..4800');
    expect(JSON.stringify({ poses: editor.getState().poses, motion: editor.getState().motion, history: editor.getState().history })).toBe(before);
  });

  it.each([
    ['no status', null, false, 'Apply to mock ATEM'],
    ['the mock', 'mock', false, 'Apply to mock ATEM'],
    ['a real switcher', 'connected', false, 'Apply the selected layout to the ATEM'],
    ['the service down', 'connected', true, 'The background service is not running; Apply is available again once Orvanta has restarted it'],
  ] as const)('its tooltip with %s', (_name, mode, serviceDown, tooltip) => {
    expect(applyTooltip(mode, serviceDown)).toBe(tooltip);
  });

  it.each([
    ['a preset, no connect, service running', 'p-1', false, false, true],
    ['a connect under way', 'p-1', true, false, false],
    ['no active preset', null, false, false, false],
    ['the service down', 'p-1', false, true, false],
  ] as const)('is offered with %s: %s', (_name, activePresetId, connectUnderWay, serviceDown, offered) => {
    expect(canApply({ activePresetId }, { connectUnderWay, serviceDown })).toBe(offered);
  });
});

describe('Capture', () => {
  const status = { mode: 'mock', connection: 'connected' };
  it.each([
    ['a status, no connect, service running', status, false, false, false, undefined],
    ['no status', null, false, false, true, undefined],
    ['a connect under way', status, true, false, true, undefined],
    [
      'the service down',
      status,
      false,
      true,
      true,
      'The background service is not running; Capture is available again once Orvanta has restarted it',
    ],
  ] as const)('with %s', (_name, currentStatus, connectUnderWay, serviceDown, disabled, title) => {
    expect(captureOffer({ currentStatus, connectUnderWay, serviceDown })).toEqual({ disabled, title });
  });
});

describe('a move cut short by the service\u2019s stop', () => {
  it('says so, keeps the request, and sends the same move again once the service is back', async () => {
    const { editor, frame } = setup({ mode: 'mock', connection: 'connected' }, [0, 1]);
    editor.update((s) => {
      s.poses[1]!.x = 777;
      s.motion.transitionDurationMs = 2000;
      s.selectedEngine = 1;
    });
    const held = heldClient();
    const applying = applyToSwitcher({ client: held.client, editor, frame });
    // The service stops: the Shell reports it down, and the recall ends with no answer.
    frame.update((s) => {
      s.serviceRecovery = { kind: 'down', reason: null, retryInMs: 5000 };
      s.currentStatus = null;
    });
    held.answer(0, fail(SERVICE_NOT_ANSWERING));
    await applying;
    expect(editor.getState().errors.actionError).toBe(CUT_SHORT_TEXT);
    expect(editor.getState().cutShortRecall).toEqual(held.requests[0]);
    expect(canApplyAgain(editor.getState(), { serviceDown: true, statusKnown: false })).toBe(false);

    // Not while the service is down, whatever is clicked.
    await applyAgain({ client: held.client, editor, frame });
    expect(held.requests).toHaveLength(1);

    // The stage changes meanwhile; the move sent again is still the one cut short.
    editor.update((s) => {
      s.poses[1]!.x = -500;
      s.selectedEngine = 0;
    });
    // Back, but its status not read yet: a click now would send nothing, so it is not offered.
    frame.update((s) => void (s.serviceRecovery = { kind: 'running' }));
    expect(canApplyAgain(editor.getState(), { serviceDown: false, statusKnown: false })).toBe(false);
    await applyAgain({ client: held.client, editor, frame });
    expect(held.requests).toHaveLength(1);
    frame.update((s) => void (s.currentStatus = { mode: 'mock', connection: 'connected' }));
    expect(canApplyAgain(editor.getState(), { serviceDown: false, statusKnown: true })).toBe(true);
    const again = applyAgain({ client: held.client, editor, frame });
    expect(held.requests).toHaveLength(2);
    expect(held.requests[1]).toEqual(held.requests[0]);
    expect(held.requests[1]!.superSource.boxes[1]).toMatchObject({ x: 777 });
    expect(held.requests[1]).toMatchObject({ superSourceId: 1, live: true });
    expect(editor.getState().cutShortRecall).toBeNull();
    expect(editor.getState().errors.actionError).toBeNull();
    held.answer(1, completed(2));
    await again;
    expect(editor.getState().recallSummary).toBe('Live recall to SuperSource 2 completed: 2 boxes changed');
  });

  it('is told apart from a refusal, which keeps nothing to send again', async () => {
    const { editor, frame } = setup({ mode: 'mock', connection: 'connected' });
    const held = heldClient();
    const applying = applyToSwitcher({ client: held.client, editor, frame });
    held.answer(0, fail('Daemon returned 500'));
    await applying;
    expect(editor.getState().errors.actionError).toBe('Daemon returned 500');
    expect(editor.getState().cutShortRecall).toBeNull();
    await applyAgain({ client: held.client, editor, frame });
    expect(held.requests).toHaveLength(1);
  });
});

describe('the recall under way', () => {
  it('starts with the click, lasts as the sent motion does, and ends with the latest click\u2019s answer', async () => {
    vi.useFakeTimers();
    try {
      const { editor, frame } = setup({ mode: 'mock', connection: 'connected' });
      editor.update((s) => void (s.motion.transitionDurationMs = 2000));
      const held = heldClient();
      expect(editor.getState().recallRun).toBeNull();
      const first = applyToSwitcher({ client: held.client, editor, frame });
      const run = editor.getState().recallRun!;
      expect(run).toMatchObject({ sequence: 1, durationMs: 2000 });
      expect(run.startedAt).toBe(performance.now());
      expect(recallRunning(editor.getState())).toBe(true);

      // A second click takes over: its own run replaces the first's, which ends unseen.
      vi.advanceTimersByTime(500);
      const second = applyToSwitcher({ client: held.client, editor, frame });
      const taking = editor.getState().recallRun!;
      expect(taking.sequence).toBe(2);
      expect(taking.startedAt).toBe(run.startedAt + 500);
      held.answer(0, ok({ result: 'superseded', plan: plan('move') }));
      await first;
      expect(editor.getState().recallRun).toBe(taking);
      held.answer(1, completed(2));
      await second;
      expect(editor.getState().recallRun).toBeNull();
      expect(recallRunning(editor.getState())).toBe(false);
      expect(editor.getState().recallSummary).toBe('Live recall completed: 2 boxes changed');

      const refused = applyToSwitcher({ client: held.client, editor, frame });
      expect(editor.getState().recallRun).not.toBeNull();
      held.answer(2, fail('Daemon returned 500'));
      await refused;
      expect(editor.getState().recallRun).toBeNull();
      expect(editor.getState().errors.actionError).toBe('Daemon returned 500');
    } finally {
      vi.useRealTimers();
    }
  });
});
