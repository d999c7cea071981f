import { describe, expect, it } from 'vitest';
import type { BoxPose } from '../../src/layout/types';
import { defaultMotionState, type MotionState } from '../../src/motion/state';
import { PREVIEW_HOLD_MS, previewFrame, previewTracks, startPoses } from '../../src/presets/previewFrames';
import type { PreviewBox } from '../../src/layout/stage/previewSurface';

const NO_CROP = { top: 0, right: 0, bottom: 0, left: 0 };

function pose(over: Partial<BoxPose> = {}): BoxPose {
  return { enabled: true, source: 1, x: 0, y: 0, size: 500, crop: { ...NO_CROP }, ...over };
}

/** One box (box 1) moving over a 1000 ms transition, linear unless told, leaving and entering to the left. */
function motionFor(over: Partial<{ easing: string }> = {}): MotionState {
  const motion = defaultMotionState();
  motion.transitionEasings[0] = over.easing ?? 'linear';
  motion.entryBehaviors[0] = 'left';
  motion.exitBehaviors[0] = 'left';
  return motion;
}

function drawn(switcher: BoxPose, stage: BoxPose, motion: MotionState, t: number): PreviewBox & { progress: number } {
  const frame = previewFrame(previewTracks([switcher], [stage], motion), motion.transitionDurationMs, t);
  return { ...frame.boxes[0]!, progress: frame.progress };
}

const at = (ms: number) => PREVIEW_HOLD_MS + ms;

// How a box moves once the hold is over is checked against the cases the service's playback shares
// (segmentVectors.test.ts); what is left here is the preview's own: the hold and what it draws.
describe('a preview frame', () => {
  // Box 1 at size 500 leaves and comes in at x = -1600 · 1.5 = -2400, keeping its y.
  const offLeft = -2400;
  const comingIn = { switcher: pose({ enabled: false, x: 800 }), stage: pose({ x: 800, y: 100 }) };
  const recut = { switcher: pose({ source: 1, x: 0 }), stage: pose({ source: 2, x: 1000 }) };

  it.each([
    ['coming in: hidden while the switcher holds', comingIn, motionFor(), 0, { shown: false }],
    ['coming in: still hidden at the end of the hold', comingIn, motionFor(), PREVIEW_HOLD_MS - 1, { shown: false }],
    ['on both ends: held at the switcher pose during the hold', recut, motionFor(), 100, { shown: true, x: 0, source: 1, progress: 0 }],
    [
      'leaving: drawn until it is out, then still off the picture',
      { switcher: pose({ x: -800 }), stage: pose({ enabled: false, x: -800 }) },
      motionFor(),
      at(1000),
      { shown: true, x: offLeft },
    ],
  ] as const)('%s', (_name, ends, motion, t, expected) => {
    const box = drawn(ends.switcher, ends.stage, motion, t);
    const { shown, progress, ...geometry } = expected as Record<string, unknown>;
    if (shown !== undefined) expect(box.shown).toBe(shown);
    if (progress !== undefined) expect(box.progress).toBe(progress);
    for (const [member, value] of Object.entries(geometry)) {
      if (member === 'source') expect(box.pose.source).toBe(value);
      else expect((box.pose as unknown as Record<string, unknown>)[member]).toEqual(value);
    }
  });

  it('draws whole units only, and the overall progress runs on the transition duration', () => {
    const motion = motionFor({ easing: 'ease-in-out-cubic' });
    for (let t = 0; t <= 1300; t += 37) {
      const box = drawn(pose({ x: 1, y: 7, size: 333 }), pose({ x: 4001, y: -999, size: 777 }), motion, t);
      for (const value of [box.pose.x, box.pose.y, box.pose.size]) expect(Number.isInteger(value)).toBe(true);
      expect(box.progress).toBe(Math.min(1, Math.max(0, (t - PREVIEW_HOLD_MS) / 1000)));
    }
  });
});

describe('the start poses', () => {
  const stage = [pose({ x: 1 }), pose({ x: 2 }), pose({ x: 3 }), pose({ x: 4 })];
  const record = (id: number, x: number) => ({
    id,
    enabled: true,
    source: 5,
    x,
    y: 0,
    size: 300,
    cropTop: 0,
    cropRight: 0,
    cropBottom: 0,
    cropLeft: 0,
  });
  const state = {
    inputs: [],
    superSources: [
      { id: 0, boxes: [record(0, 10), record(1, 20), record(2, 30), record(3, 40)] },
      { id: 1, boxes: [record(3, 43), record(0, 40), record(1, 41)] },
    ],
  };

  it.each([
    ['the engine\u2019s boxes by id', 0, true, { ok: true, xs: [10, 20, 30, 40] }],
    ['a missing box while one engine: the stage\u2019s own pose', 1, false, { ok: true, xs: [40, 41, 3, 43] }],
    ['a missing box while both engines', 1, true, { ok: false, error: 'SuperSource 2 box 3 state is unavailable' }],
    ['a missing engine', 2, false, { ok: false, error: 'SuperSource 3 state is unavailable' }],
  ] as const)('%s', (_name, engine, dual, expected) => {
    const result = startPoses(state, engine, stage, dual);
    if (expected.ok) {
      expect(result.ok && result.value.map((p) => p.x)).toEqual(expected.xs);
    } else {
      expect(result).toEqual({ ok: false, error: expected.error });
    }
  });
});
