import { naturalCropAspect } from '../layout/cropAspect';
import { boxRecordFromPose } from '../layout/records';
import type { BoxPose, BoxRecord } from '../layout/types';
import { fail, ok, type Result } from '../util/result';
import { BEHAVIORS, CUT_POINT, DEFAULT_BEHAVIOR, DEFAULT_EASING, DEFAULT_SOURCE_TRANSITION, EASINGS, SOURCE_TRANSITIONS } from './names';
import { DEFAULT_TRANSITION_DURATION_MS, type MotionState } from './state';
import { boxWindowMs } from './timing';

export interface MotionBoxRecord {
  entry: BoxRecord;
  live: BoxRecord;
  exit: BoxRecord;
  delayMs: number;
  durationMs: number;
  easing: string;
  sourceTransition: string;
  cutPoint: number;
  entryBehavior: string;
  exitBehavior: string;
  entryScaleFromZero: boolean;
  exitScaleToZero: boolean;
  cropAspect: { width: number; height: number; linked: boolean };
}

/** The `motion` member of a preset and of a recall request. */
export interface MotionRecord {
  masterDurationMs: number;
  boxes: MotionBoxRecord[];
}

export function buildMotionRecord(poses: readonly BoxPose[], motion: MotionState): MotionRecord {
  const duration = motion.transitionDurationMs;
  return {
    masterDurationMs: duration,
    boxes: poses.map((pose, i) => {
      return {
        entry: boxRecordFromPose(pose, i),
        live: boxRecordFromPose(pose, i),
        exit: boxRecordFromPose(pose, i),
        ...boxWindowMs(motion, i),
        easing: motion.transitionEasings[i] ?? DEFAULT_EASING,
        sourceTransition: motion.sourceTransitions[i] ?? DEFAULT_SOURCE_TRANSITION,
        cutPoint: CUT_POINT,
        entryBehavior: motion.entryBehaviors[i] ?? DEFAULT_BEHAVIOR,
        exitBehavior: motion.exitBehaviors[i] ?? DEFAULT_BEHAVIOR,
        entryScaleFromZero: motion.entryScaleFromZero[i] ?? false,
        exitScaleToZero: motion.exitScaleToZero[i] ?? false,
        cropAspect: {
          width: motion.cropAspectWidths[i] ?? 16,
          height: motion.cropAspectHeights[i] ?? 9,
          linked: motion.cropAspectLinked[i] ?? false,
        },
      };
    }),
  };
}

/** A stored motion record as it may be read: any member may be missing or null. */
type Loose<T> = { [K in keyof T]?: T[K] | null };
export type IncomingMotionBox = Loose<Omit<MotionBoxRecord, 'cropAspect' | 'live'>> & {
  live?: { id?: number | null; [member: string]: unknown } | null;
  cropAspect?: Loose<MotionBoxRecord['cropAspect']> | null;
};
export interface IncomingMotionRecord {
  masterDurationMs?: number | null;
  boxes?: IncomingMotionBox[] | null;
}

export const MOTION_WITHOUT_BOXES = 'The preset\u2019s motion settings have no boxes';
export const MOTION_BOX_WITHOUT_LIVE = 'The preset\u2019s motion settings have a box without its layout';

function given<T>(value: T | null | undefined, fallback: T): T {
  return value === undefined || value === null ? fallback : value;
}

const EASING_NAMES: readonly string[] = EASINGS.map((choice) => choice.name);
const BEHAVIOR_NAMES: readonly string[] = BEHAVIORS.map((choice) => choice.name);

/**
 * A name this Editor does not know, kept by a show saved elsewhere or earlier, is shown as the
 * member's default: the drop-downs offer only known names, and the service plays it as the default.
 */
function knownName(value: string | null | undefined, names: readonly string[], fallback: string): string {
  return typeof value === 'string' && names.includes(value) ? value : fallback;
}

/** The motion state, crop aspects included, for a layout being loaded; none gives the defaults. */
export function motionStateFromRecord(motion: IncomingMotionRecord | null | undefined, poses: readonly BoxPose[]): Result<MotionState> {
  let entries: (IncomingMotionBox | undefined)[];
  if (motion === null || motion === undefined) {
    entries = poses.map(() => undefined);
  } else {
    if (!Array.isArray(motion.boxes)) return fail(MOTION_WITHOUT_BOXES);
    if (motion.boxes.some((box) => box === null || typeof box !== 'object' || !box.live)) return fail(MOTION_BOX_WITHOUT_LIVE);
    const byBox = new Map<unknown, IncomingMotionBox>();
    // The last entry for a box id wins.
    for (const box of motion.boxes) byBox.set(box.live?.id, box);
    entries = poses.map((_, i) => byBox.get(i));
  }

  const duration = given(motion?.masterDurationMs, DEFAULT_TRANSITION_DURATION_MS);
  const divisor = Math.max(1, duration);
  const state: MotionState = {
    transitionDurationMs: duration,
    transitionStarts: [],
    transitionEnds: [],
    transitionEasings: [],
    entryBehaviors: [],
    exitBehaviors: [],
    entryScaleFromZero: [],
    exitScaleToZero: [],
    sourceTransitions: [],
    cropAspectWidths: [],
    cropAspectHeights: [],
    cropAspectLinked: [],
  };
  poses.forEach((pose, i) => {
    const m = entries[i];
    const natural = naturalCropAspect(pose);
    const delay = given(m?.delayMs, 0);
    state.entryBehaviors.push(knownName(m?.entryBehavior, BEHAVIOR_NAMES, DEFAULT_BEHAVIOR));
    state.exitBehaviors.push(knownName(m?.exitBehavior, BEHAVIOR_NAMES, DEFAULT_BEHAVIOR));
    state.entryScaleFromZero.push(given(m?.entryScaleFromZero, false));
    state.exitScaleToZero.push(given(m?.exitScaleToZero, false));
    state.sourceTransitions.push(knownName(m?.sourceTransition, SOURCE_TRANSITIONS, DEFAULT_SOURCE_TRANSITION));
    state.cropAspectWidths.push(given(m?.cropAspect?.width, natural.width));
    state.cropAspectHeights.push(given(m?.cropAspect?.height, natural.height));
    state.cropAspectLinked.push(given(m?.cropAspect?.linked, false));
    state.transitionEasings.push(knownName(m?.easing, EASING_NAMES, DEFAULT_EASING));
    state.transitionStarts.push(delay / divisor);
    state.transitionEnds.push((delay + given(m?.durationMs, duration)) / divisor);
  });
  return ok(state);
}
