import { poseFromBoxRecord } from '../layout/records';
import type { BoxPose } from '../layout/types';
import type { PreviewBox } from '../layout/stage/previewSurface';
import { roundHalfUp } from '../layout/units';
import { clamp } from '../util/clamp';
import type { SwitcherState } from '../client/records';
import { easeProgress } from '../motion/easing';
import { CUT_POINT, DEFAULT_BEHAVIOR, DEFAULT_EASING, DEFAULT_SOURCE_TRANSITION } from '../motion/names';
import { offStagePose } from '../motion/offStage';
import type { MotionState } from '../motion/state';
import { boxWindowMs } from '../motion/timing';
import { deepCopy } from '../util/clone';
import { fail, ok, type Result } from '../util/result';

/** The switcher's current picture is held this long before anything moves. */
export const PREVIEW_HOLD_MS = 150;

/** One box's move from the switcher's pose to the stage's, as the service will play it. */
export interface PreviewTrack {
  /** The box on the switcher now (S) and on the stage (P). */
  switcher: BoxPose;
  stage: BoxPose;
  /** The segment's ends: off-stage for a box that comes in or leaves. */
  from: BoxPose;
  to: BoxPose;
  delayMs: number;
  lengthMs: number;
  easing: string;
  sourceTransition: string;
  entryBehavior: string;
  exitBehavior: string;
  entryScaleFromZero: boolean;
  exitScaleToZero: boolean;
}

export interface PreviewFrame {
  boxes: PreviewBox[];
  /** Of the whole move, 0..1; the preview ends when it reaches 1. */
  progress: number;
}

export function superSourceUnavailable(engine: number): string {
  return `SuperSource ${engine + 1} state is unavailable`;
}

export function superSourceBoxUnavailable(engine: number, box: number): string {
  return `SuperSource ${engine + 1} box ${box + 1} state is unavailable`;
}

/**
 * Where each box starts: the engine's boxes as the switcher reports them. A box it does not report
 * is a failure while both engines can be addressed (the engine is then surely meant), and otherwise
 * starts where the stage has it.
 */
export function startPoses(state: SwitcherState, engine: number, stagePoses: readonly BoxPose[], dualEngineHeld: boolean): Result<BoxPose[]> {
  const superSource = (Array.isArray(state.superSources) ? state.superSources : []).find((entry) => entry.id === engine);
  if (!superSource) return fail(superSourceUnavailable(engine));
  const boxes = Array.isArray(superSource.boxes) ? superSource.boxes : [];
  const poses: BoxPose[] = [];
  for (const [index, stagePose] of stagePoses.entries()) {
    const record = boxes.find((box) => box.id === index);
    if (record) poses.push(poseFromBoxRecord(record));
    else if (dualEngineHeld) return fail(superSourceBoxUnavailable(engine, index));
    else poses.push(deepCopy(stagePose));
  }
  return ok(poses);
}

export function previewTracks(switcher: readonly BoxPose[], stage: readonly BoxPose[], motion: MotionState): PreviewTrack[] {
  return stage.map((P, i) => {
    const S = switcher[i]!;
    // The window the service will be sent, so that the preview cannot time a box differently.
    const { delayMs, durationMs } = boxWindowMs(motion, i);
    const track = {
      switcher: S,
      stage: P,
      delayMs,
      lengthMs: durationMs,
      easing: motion.transitionEasings[i] ?? DEFAULT_EASING,
      sourceTransition: motion.sourceTransitions[i] ?? DEFAULT_SOURCE_TRANSITION,
      entryBehavior: motion.entryBehaviors[i] ?? DEFAULT_BEHAVIOR,
      exitBehavior: motion.exitBehaviors[i] ?? DEFAULT_BEHAVIOR,
      entryScaleFromZero: motion.entryScaleFromZero[i] ?? false,
      exitScaleToZero: motion.exitScaleToZero[i] ?? false,
    };
    if (!S.enabled && P.enabled) {
      return { ...track, from: offStagePose(P, track.entryBehavior, track.entryScaleFromZero), to: P };
    }
    if (S.enabled && !P.enabled) {
      return { ...track, from: S, to: { ...offStagePose(S, track.exitBehavior, track.exitScaleToZero), enabled: false } };
    }
    return { ...track, from: S, to: P };
  });
}

function between(a: BoxPose, z: BoxPose, progress: number, source: number): BoxPose {
  const at = (from: number, to: number) => roundHalfUp(from + (to - from) * progress);
  return {
    ...deepCopy(z),
    source,
    x: at(a.x, z.x),
    y: at(a.y, z.y),
    size: at(a.size, z.size),
    crop: {
      top: at(a.crop.top, z.crop.top),
      right: at(a.crop.right, z.crop.right),
      bottom: at(a.crop.bottom, z.crop.bottom),
      left: at(a.crop.left, z.crop.left),
    },
  };
}

/** A box's own progress through its window; a window of no length jumps at its delay. */
export function boxProgress(track: PreviewTrack, elapsedMs: number): number {
  const t = elapsedMs - PREVIEW_HOLD_MS - track.delayMs;
  if (track.lengthMs <= 0) return t >= 0 ? 1 : 0;
  return clamp(t / track.lengthMs, 0, 1);
}

function drawnPose(track: PreviewTrack, elapsedMs: number): BoxPose {
  if (elapsedMs < PREVIEW_HOLD_MS && track.switcher.enabled) {
    return between(track.switcher, track.switcher, 0, track.switcher.source);
  }
  const { from: A, to: Z, easing } = track;
  const c = boxProgress(track, elapsedMs);
  if (A.source === Z.source) return between(A, Z, easeProgress(c, easing), Z.source);
  if (track.sourceTransition === 'hide-cut') {
    // Out with the old input in the first half of the window, back with the new one in the second.
    if (c <= 0.5) {
      const away = offStagePose(A, track.exitBehavior, track.exitScaleToZero);
      return between(A, away, easeProgress(2 * c, easing), c < 0.5 ? A.source : Z.source);
    }
    const back = offStagePose(Z, track.entryBehavior, track.entryScaleFromZero);
    return between(back, Z, easeProgress(2 * (c - 0.5), easing), Z.source);
  }
  // A plain cut: the box moves straight, and its input switches at the cut point of its own move.
  return between(A, Z, easeProgress(c, easing), c < CUT_POINT ? A.source : Z.source);
}

/** What the stage shows `elapsedMs` after the preview started. */
export function previewFrame(tracks: readonly PreviewTrack[], durationMs: number, elapsedMs: number): PreviewFrame {
  const moving = elapsedMs - PREVIEW_HOLD_MS;
  const progress = durationMs > 0 ? clamp(moving / durationMs, 0, 1) : moving >= 0 ? 1 : 0;
  const holding = elapsedMs < PREVIEW_HOLD_MS;
  return {
    progress,
    boxes: tracks.map((track, index) => ({
      index,
      pose: drawnPose(track, elapsedMs),
      shown: track.switcher.enabled || (!holding && track.stage.enabled),
    })),
  };
}
