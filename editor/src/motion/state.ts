import { BOX_COUNT } from '../layout/records';
import { DEFAULT_BEHAVIOR, DEFAULT_EASING, DEFAULT_SOURCE_TRANSITION } from './names';

/** The Editor's motion settings: one duration, and one entry per box in box order. */
export interface MotionState {
  transitionDurationMs: number;
  transitionStarts: number[];
  transitionEnds: number[];
  transitionEasings: string[];
  entryBehaviors: string[];
  exitBehaviors: string[];
  entryScaleFromZero: boolean[];
  exitScaleToZero: boolean[];
  sourceTransitions: string[];
  cropAspectWidths: number[];
  cropAspectHeights: number[];
  cropAspectLinked: boolean[];
}

export const DEFAULT_TRANSITION_DURATION_MS = 1000;
/** The longest move the background service takes, for the whole duration as for each box. */
export const MAX_TRANSITION_DURATION_MS = 3_600_000;

function perBox<T>(value: T): T[] {
  return Array.from({ length: BOX_COUNT }, () => value);
}

export function defaultMotionState(): MotionState {
  return {
    transitionDurationMs: DEFAULT_TRANSITION_DURATION_MS,
    transitionStarts: perBox(0),
    transitionEnds: perBox(1),
    transitionEasings: perBox(DEFAULT_EASING),
    entryBehaviors: perBox(DEFAULT_BEHAVIOR),
    exitBehaviors: perBox(DEFAULT_BEHAVIOR),
    entryScaleFromZero: perBox(false),
    exitScaleToZero: perBox(false),
    sourceTransitions: perBox<string>(DEFAULT_SOURCE_TRANSITION),
    cropAspectWidths: perBox(16),
    cropAspectHeights: perBox(9),
    cropAspectLinked: perBox(false),
  };
}
