import type { BoxGeometry, CropAspect, Edge } from '../layout/types';
import { applyCropAspectLock, lockedRatio } from '../layout/cropAspect';
import { keepVisibleFrame, refreshedAspect } from '../layout/cropEditing';
import { deepCopy } from '../util/clone';
import { geometryOf, type EditorState, type EditorStore } from './editorState';
import { applyWorkingPose, noteEdit } from './editing';

// Crop edits and the crop aspect they keep, from the box editor and the stage's crop handles. Each
// ends in applyWorkingPose or noteEdit, so every change is one step of the edit history and marks
// the stage edited.

export function cropAspectOf(state: EditorState, index: number): CropAspect {
  return {
    width: state.motion.cropAspectWidths[index]!,
    height: state.motion.cropAspectHeights[index]!,
    linked: state.motion.cropAspectLinked[index]!,
  };
}

/** The stage's crop handle result for a box: the cropped pose itself, not the working copy alone. */
export function storeStageCrop(store: EditorStore, index: number, cropped: BoxGeometry): void {
  noteEdit(store, (s) => {
    const target = s.poses[index];
    if (!target) return;
    const geometry = geometryOf(cropped);
    target.x = geometry.x;
    target.y = geometry.y;
    target.size = geometry.size;
    target.crop = geometry.crop;
    s.workingPose = geometryOf(cropped);
    refreshCropAspect(s, index, cropped);
  });
}

function setAspect(state: EditorState, index: number, aspect: CropAspect): void {
  state.motion.cropAspectWidths[index] = aspect.width;
  state.motion.cropAspectHeights[index] = aspect.height;
  state.motion.cropAspectLinked[index] = aspect.linked;
}

/** While the box's aspect is not linked, its aspect fields show the ratio of the pose's visible part. */
export function refreshCropAspect(state: EditorState, index: number, pose: BoxGeometry): void {
  setAspect(state, index, refreshedAspect(cropAspectOf(state, index), pose));
}

/** Links the aspect at the given numbers and fits the width to the height where it can. */
export function lockAspect(store: EditorStore, numbers: { width?: number; height?: number }): void {
  const index = store.getState().selectedBox;
  if (index === null) return;
  store.update((s) => {
    const aspect = { ...cropAspectOf(s, index), ...numbers, linked: true };
    setAspect(s, index, aspect);
    applyCropAspectLock(s.workingPose, lockedRatio(aspect), null);
  });
  applyWorkingPose(store);
}

/** Turning the link on changes no crop until the next crop change; turning it off shows the real ratio. */
export function toggleAspectLink(store: EditorStore): void {
  const index = store.getState().selectedBox;
  if (index === null) return;
  noteEdit(store, (s) => {
    s.motion.cropAspectLinked[index] = !s.motion.cropAspectLinked[index];
    refreshCropAspect(s, index, s.workingPose);
  });
}

/**
 * A crop value changed on the edge given. For handle drags on the crop frame, `before` is the
 * working copy before the change, and with a locked aspect the visible frame keeps its place.
 */
export function cropEdited(store: EditorStore, edge: Edge, before?: BoxGeometry): void {
  const index = store.getState().selectedBox;
  if (index === null) return;
  store.update((s) => {
    const aspect = cropAspectOf(s, index);
    applyCropAspectLock(s.workingPose, lockedRatio(aspect), edge);
    if (before && aspect.linked) s.workingPose = keepVisibleFrame(before, s.workingPose);
    refreshCropAspect(s, index, s.workingPose);
  });
  applyWorkingPose(store);
}

/** Sets one crop of the working copy (a typed value or a handle drag) and runs the crop rules. */
export function setCrop(store: EditorStore, edge: Edge, value: number, fromHandle: boolean): void {
  const before = deepCopy(store.getState().workingPose);
  store.update((s) => {
    s.workingPose.crop[edge] = value;
  });
  cropEdited(store, edge, fromHandle ? before : undefined);
}
