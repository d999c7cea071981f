import { snapshotsEqual, takeSnapshot, type EditedState, type Snapshot } from './snapshot';

/**
 * Undo history over whole snapshots. The many small changes of one pointer gesture are folded into
 * one step: commits are held back while a gesture is under way and the gesture's end commits.
 */
export interface HistoryState {
  undoStack: Snapshot[];
  redoStack: Snapshot[];
  baselineSnapshot: Snapshot;
  pointerGesture: number | null;
  stageGesture: boolean;
}

export function createHistory(start: EditedState): HistoryState {
  return { undoStack: [], redoStack: [], baselineSnapshot: takeSnapshot(start), pointerGesture: null, stageGesture: false };
}

export function gestureUnderWay(history: HistoryState): boolean {
  return history.pointerGesture !== null || history.stageGesture;
}

export function commitHistory(history: HistoryState, edited: EditedState): void {
  if (gestureUnderWay(history)) return;
  const snapshot = takeSnapshot(edited);
  if (snapshotsEqual(snapshot, history.baselineSnapshot)) return;
  history.undoStack.push(history.baselineSnapshot);
  history.redoStack = [];
  history.baselineSnapshot = snapshot;
}

export function endGesture(history: HistoryState, edited: EditedState): void {
  if (!gestureUnderWay(history)) return;
  history.pointerGesture = null;
  history.stageGesture = false;
  commitHistory(history, edited);
}

/** A primary press on a number field, slider, crop handle, crop frame or timeline window. */
export function beginPointerGesture(history: HistoryState, edited: EditedState, pointerId: number): void {
  endGesture(history, edited);
  history.pointerGesture = pointerId;
}

export function beginStageGesture(history: HistoryState, edited: EditedState): void {
  endGesture(history, edited);
  history.stageGesture = true;
}

/** Release or cancellation of a pointer anywhere: only the gesture's own pointer ends it. */
export function pointerReleased(history: HistoryState, edited: EditedState, pointerId: number): void {
  if (history.pointerGesture === pointerId) endGesture(history, edited);
}

export function resetHistory(history: HistoryState, edited: EditedState): void {
  history.pointerGesture = null;
  history.stageGesture = false;
  history.undoStack = [];
  history.redoStack = [];
  history.baselineSnapshot = takeSnapshot(edited);
}

/** Steps back; yields the snapshot the caller must restore, or null when there is nothing to undo. */
export function undo(history: HistoryState, edited: EditedState): Snapshot | null {
  endGesture(history, edited);
  const target = history.undoStack.pop();
  if (!target) return null;
  history.redoStack.push(history.baselineSnapshot);
  history.baselineSnapshot = target;
  return target;
}

export function redo(history: HistoryState, edited: EditedState): Snapshot | null {
  endGesture(history, edited);
  const target = history.redoStack.pop();
  if (!target) return null;
  history.undoStack.push(history.baselineSnapshot);
  history.baselineSnapshot = target;
  return target;
}

export function canUndo(history: HistoryState): boolean {
  return history.undoStack.length > 0;
}

export function canRedo(history: HistoryState): boolean {
  return history.redoStack.length > 0;
}
