export interface BoxMotionDefaults {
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

export type MotionBox<Pose> = BoxMotionDefaults & { entry: Pose; live: Pose; exit: Pose };

export const DEFAULT_MOTION: Readonly<{ masterDurationMs: number; box: Readonly<BoxMotionDefaults> }>;

export function motionBox<Pose>(live: Pose, changes?: Partial<BoxMotionDefaults>): MotionBox<Pose>;

export function motionRecord<Pose>(
  lives: readonly Pose[],
  changes?: Partial<BoxMotionDefaults>,
): { masterDurationMs: number; boxes: MotionBox<Pose>[] };
