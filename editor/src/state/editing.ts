import * as history from '../history/engine';
import { editedStateFromSnapshot, type Snapshot } from '../history/snapshot';
import type { BoxPose } from '../layout/types';
import { defaultMotionState, type MotionState } from '../motion/state';
import type { BoxGeometry } from '../layout/types';
import { BOX_COUNT, defaultPose } from '../layout/records';
import { deepCopy } from '../util/clone';
import { geometryOf, type EditorState, type EditorStore } from './editorState';

// The edits of the layout on the stage and in the box editor. A change of the poses or the motion
// goes through applyWorkingPose or noteEdit, which make it one step of the edit history and mark
// the stage edited; selecting a box, undo/redo and the gesture bookkeeping enter no history of their
// own. No operation here draws anything: the stage redraws from the store when told.

function edited(state: EditorState) {
  return { poses: state.poses, motion: state.motion };
}

/** Box `index` is selected, its tab highlighted, and the working copy is its own geometry. */
export function isSelected(state: EditorState, index: number): boolean {
  const pose = state.poses[index];
  return (
    pose !== undefined &&
    state.selectedBox === index &&
    state.highlightedTab === index &&
    JSON.stringify(state.workingPose) === JSON.stringify(geometryOf(pose))
  );
}

export function selectBox(store: EditorStore, index: number): void {
  store.update((s) => {
    const pose = s.poses[index];
    if (!pose) return;
    s.selectedBox = index;
    s.highlightedTab = index;
    s.workingPose = geometryOf(pose);
  });
}

export function clearSelection(store: EditorStore): void {
  store.update((s) => {
    s.selectedBox = null;
  });
}

/** Stores the working copy's geometry into the selected box; `enabled` and `source` stay. */
export function applyWorkingPose(store: EditorStore): void {
  store.update((s) => {
    const pose = s.selectedBox === null ? undefined : s.poses[s.selectedBox];
    if (!pose) return;
    const geometry = geometryOf(s.workingPose);
    pose.x = geometry.x;
    pose.y = geometry.y;
    pose.size = geometry.size;
    pose.crop = geometry.crop;
    history.commitHistory(s.history, edited(s));
    s.flags.stageEdited = true;
  });
}

/** Stores a changed working copy of the selected box. */
export function editWorkingPose(store: EditorStore, change: (pose: BoxGeometry) => void): void {
  store.update((s) => change(s.workingPose));
  applyWorkingPose(store);
}

/** Stores geometry drawn on the stage into a box, selecting that box first when it is not. */
export function placeBox(store: EditorStore, index: number, geometry: BoxGeometry): void {
  const state = store.getState();
  if (!state.poses[index]) return;
  if (state.selectedBox !== index) selectBox(store, index);
  store.update((s) => {
    s.workingPose = geometryOf(geometry);
  });
  applyWorkingPose(store);
}

/** Records an edit the caller made directly to poses or motion (inside `change`). */
export function noteEdit(store: EditorStore, change: (state: EditorState) => void = () => undefined): void {
  store.update((s) => {
    change(s);
    history.commitHistory(s.history, edited(s));
    s.flags.stageEdited = true;
  });
}

export function setBoxEnabled(store: EditorStore, index: number, enabled: boolean): void {
  noteEdit(store, (s) => {
    const pose = s.poses[index];
    if (pose) pose.enabled = enabled;
  });
}

export function setBoxSource(store: EditorStore, index: number, source: number): void {
  noteEdit(store, (s) => {
    const pose = s.poses[index];
    if (pose) pose.source = source;
  });
}

function restoreSnapshot(s: EditorState, snapshot: Snapshot): void {
  const restored = editedStateFromSnapshot(snapshot);
  s.poses = restored.poses;
  s.motion = restored.motion;
  const selected = s.selectedBox === null ? undefined : s.poses[s.selectedBox];
  if (selected) s.workingPose = geometryOf(selected);
  // Even a return to the layout as loaded counts as an edit, so it can be stored again.
  s.flags.stageEdited = true;
}

export function undoEdit(store: EditorStore): void {
  store.update((s) => {
    const snapshot = history.undo(s.history, edited(s));
    if (snapshot) restoreSnapshot(s, snapshot);
  });
}

export function redoEdit(store: EditorStore): void {
  store.update((s) => {
    const snapshot = history.redo(s.history, edited(s));
    if (snapshot) restoreSnapshot(s, snapshot);
  });
}

export function pointerGestureStarted(store: EditorStore, pointerId: number): void {
  store.update((s) => history.beginPointerGesture(s.history, edited(s), pointerId));
}

export function stageGestureStarted(store: EditorStore): void {
  store.update((s) => history.beginStageGesture(s.history, edited(s)));
}

export function pointerGestureReleased(store: EditorStore, pointerId: number): void {
  store.update((s) => history.pointerReleased(s.history, edited(s), pointerId));
}

/** The stage's release and the window losing the focus end whatever gesture is under way. */
export function gestureEnded(store: EditorStore): void {
  store.update((s) => history.endGesture(s.history, edited(s)));
}

/**
 * The stage always holds four boxes, while a stored layout may hold fewer (the service keeps one to
 * four). Missing boxes come in as the default pose, hidden, on their own input, with the default
 * motion; anything past box 4 is left out.
 */
function fourBoxes(poses: readonly BoxPose[], motion: MotionState): { poses: BoxPose[]; motion: MotionState } {
  const defaults = defaultMotionState();
  const filled = deepCopy(motion);
  for (const key of Object.keys(defaults) as (keyof MotionState)[]) {
    const fallback = defaults[key];
    if (!Array.isArray(fallback)) continue;
    const given = (filled[key] as unknown[] | undefined) ?? [];
    (filled as unknown as Record<string, unknown[]>)[key] = fallback.map((value, i) => (i < given.length ? given[i] : value));
  }
  const boxes = Array.from({ length: BOX_COUNT }, (_, i) => {
    const pose = poses[i];
    return pose ? deepCopy(pose) : { ...defaultPose(), source: i + 1 };
  });
  return { poses: boxes, motion: filled };
}

/** A layout loaded onto the stage starts a fresh history with it as the baseline. */
export function replaceEditedState(store: EditorStore, poses: BoxPose[], motion: MotionState): void {
  store.update((s) => {
    const loaded = fourBoxes(poses, motion);
    s.poses = loaded.poses;
    s.motion = loaded.motion;
    // The selection survives when the new layout has that box; otherwise box 1 is selected.
    if (s.selectedBox === null || !s.poses[s.selectedBox]) {
      s.selectedBox = 0;
      s.highlightedTab = 0;
    }
    const selected = s.poses[s.selectedBox];
    if (selected) s.workingPose = geometryOf(selected);
    history.resetHistory(s.history, edited(s));
  });
}
