import { describe, expect, it } from 'vitest';
import type { SwitcherState } from '../../src/client/records';
import { createFrameStore } from '../../src/state/frameState';
import { boxRecordFromPose } from '../../src/layout/records';
import { previewLayout, type FrameClock } from '../../src/presets/previewPlayer';
import type { PreviewBox, PreviewStop, PreviewSurface } from '../../src/layout/stage/previewSurface';
import { createEditorStore } from '../../src/state';
import { fail, ok, type Result } from '../../src/util/result';

/** Frames are handed out by the test, each at the time it says. */
function manualClock() {
  const queued = new Map<number, (now: number) => void>();
  let next = 1;
  const clock: FrameClock = {
    request: (callback) => {
      queued.set(next, callback);
      return next++;
    },
    cancel: (handle) => void queued.delete(handle),
  };
  return {
    clock,
    pending: () => queued.size,
    frame(now: number) {
      const callbacks = [...queued.values()];
      queued.clear();
      for (const callback of callbacks) callback(now);
    },
  };
}

function recordingSurface() {
  const drawn: PreviewBox[][] = [];
  let stop: ((why: PreviewStop) => void) | null = null;
  let ended = 0;
  const surface: PreviewSurface = {
    beginPreview: (given) => void (stop = given),
    drawPreview: (boxes) => void drawn.push(boxes.map((box) => structuredClone(box))),
    endPreview: () => void (ended += 1),
  };
  return { surface, drawn, ended: () => ended, stop: (why: PreviewStop) => stop!(why) };
}

function setup(answer: () => Result<SwitcherState>, superSourceIds = [0, 1]) {
  const editor = createEditorStore();
  const frame = createFrameStore();
  frame.update((s) => {
    s.currentStatus = { mode: 'mock', connection: 'connected' };
    s.superSourceIds = superSourceIds;
  });
  editor.update((s) => {
    s.selectedEngine = 1;
    s.motion.transitionDurationMs = 1000;
  });
  const boxes = editor.getState().poses.map((pose, i) => boxRecordFromPose({ ...pose, enabled: false }, i));
  const client = { getSwitcherState: async () => answer() };
  const clock = manualClock();
  const stage = recordingSurface();
  return { editor, frame, client, clock, stage, boxes, deps: { client, editor, frame, stage: () => stage.surface, clock: clock.clock } };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('Preview', () => {
  it.each([
    [
      'the chosen engine missing',
      (boxes: SwitcherState['superSources'][0]['boxes']) => ({ inputs: [], superSources: [{ id: 0, boxes }] }),
      [0, 1],
      'SuperSource 2 state is unavailable',
    ],
    [
      'box 3 missing while both engines',
      (boxes: SwitcherState['superSources'][0]['boxes']) => ({
        inputs: [],
        superSources: [
          { id: 0, boxes },
          { id: 1, boxes: boxes.filter((b) => b.id !== 2) },
        ],
      }),
      [0, 1],
      'SuperSource 2 box 3 state is unavailable',
    ],
  ] as const)('fails with %s and draws nothing', async (_name, state, ids, message) => {
    const t: ReturnType<typeof setup> = setup(() => ok(state(t.boxes) as SwitcherState), [...ids]);
    await previewLayout(t.deps);
    expect(t.editor.getState().errors.actionError).toBe(message);
    expect(t.editor.getState().previewRunning).toBe(false);
    expect(t.stage.drawn).toHaveLength(0);
    expect(t.clock.pending()).toBe(0);
  });

  it('a failed state read goes to actionError', async () => {
    const t = setup(() => fail('Daemon returned 503'));
    await previewLayout(t.deps);
    expect(t.editor.getState().errors.actionError).toBe('Daemon returned 503');
    expect(t.editor.getState().previewRunning).toBe(false);
  });

  it('plays frame by frame to its end, then gives the stage back, changing nothing of the layout', async () => {
    const t: ReturnType<typeof setup> = setup(() => ok({ inputs: [], superSources: [{ id: 1, boxes: t.boxes }] }));
    const before = JSON.stringify({ poses: t.editor.getState().poses, motion: t.editor.getState().motion, history: t.editor.getState().history });
    const playing = previewLayout(t.deps);
    expect(t.editor.getState().previewRunning).toBe(true);
    await flush();
    // Box 1 is off on the switcher and on on the stage: hidden through the hold, then coming in.
    t.clock.frame(1000);
    t.clock.frame(1100);
    expect(t.stage.drawn.map((frame) => frame[0]!.shown)).toEqual([false, false]);
    t.clock.frame(1650);
    expect(t.stage.drawn[2]![0]!.shown).toBe(true);
    expect(t.editor.getState().previewRunning).toBe(true);
    // A second click while it plays is refused.
    await previewLayout(t.deps);
    t.clock.frame(2150);
    await playing;
    expect(t.editor.getState().previewRunning).toBe(false);
    expect(t.stage.ended()).toBe(1);
    expect(t.stage.drawn.at(-1)![0]!.pose).toMatchObject({ x: 0, y: 0, size: 400 });
    expect(t.clock.pending()).toBe(0);
    expect(JSON.stringify({ poses: t.editor.getState().poses, motion: t.editor.getState().motion, history: t.editor.getState().history })).toBe(
      before,
    );
  });

  it.each([
    ['stopped by the user: the stage gets its layout back', 'stopped', 1],
    ['the stage went: nothing more is drawn or asked of it', 'gone', 0],
  ] as const)('%s', async (_name, why, endPreviews) => {
    const t: ReturnType<typeof setup> = setup(() => ok({ inputs: [], superSources: [{ id: 1, boxes: t.boxes }] }));
    const playing = previewLayout(t.deps);
    await flush();
    t.clock.frame(0);
    t.stage.stop(why);
    await playing;
    expect(t.clock.pending()).toBe(0);
    expect(t.editor.getState().previewRunning).toBe(false);
    expect(t.stage.ended()).toBe(endPreviews);
    expect(t.stage.drawn).toHaveLength(1);
  });
});
