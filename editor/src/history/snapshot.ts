import type { BoxPose } from '../layout/types';
import type { MotionState } from '../motion/state';
import { deepCopy } from '../util/clone';

/** What undo and redo cover: the boxes and their motion, nothing of the selection or the grid. */
export interface EditedState {
  poses: BoxPose[];
  motion: MotionState;
}

/** The edited state flattened into one record, members in the fixed order takeSnapshot writes them. */
export interface Snapshot extends MotionState {
  poses: BoxPose[];
}

export function takeSnapshot({ poses, motion }: EditedState): Snapshot {
  return deepCopy({
    poses,
    entryBehaviors: motion.entryBehaviors,
    exitBehaviors: motion.exitBehaviors,
    entryScaleFromZero: motion.entryScaleFromZero,
    exitScaleToZero: motion.exitScaleToZero,
    sourceTransitions: motion.sourceTransitions,
    cropAspectWidths: motion.cropAspectWidths,
    cropAspectHeights: motion.cropAspectHeights,
    cropAspectLinked: motion.cropAspectLinked,
    transitionDurationMs: motion.transitionDurationMs,
    transitionStarts: motion.transitionStarts,
    transitionEnds: motion.transitionEnds,
    transitionEasings: motion.transitionEasings,
  });
}

/** Two snapshots are the same when their JSON texts are. */
export function snapshotsEqual(a: Snapshot, b: Snapshot): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The edited state a snapshot stands for, as fresh copies the caller may own. */
export function editedStateFromSnapshot(snapshot: Snapshot): EditedState {
  const s = deepCopy(snapshot);
  return {
    poses: s.poses,
    motion: {
      transitionDurationMs: s.transitionDurationMs,
      transitionStarts: s.transitionStarts,
      transitionEnds: s.transitionEnds,
      transitionEasings: s.transitionEasings,
      entryBehaviors: s.entryBehaviors,
      exitBehaviors: s.exitBehaviors,
      entryScaleFromZero: s.entryScaleFromZero,
      exitScaleToZero: s.exitScaleToZero,
      sourceTransitions: s.sourceTransitions,
      cropAspectWidths: s.cropAspectWidths,
      cropAspectHeights: s.cropAspectHeights,
      cropAspectLinked: s.cropAspectLinked,
    },
  };
}
