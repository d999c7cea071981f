import { nudgeTransitionWindow, setTransitionEnd, setTransitionStart } from '../motion/timing';
import type { EditorStore } from './editorState';
import { noteEdit } from './editing';

// The motion settings' edits from the stage header and the box editor. Each goes through noteEdit,
// so every change is one step of the edit history (a window drag folds into its pointer gesture)
// and marks the stage edited.

export function setTransitionDuration(store: EditorStore, durationMs: number): void {
  noteEdit(store, (s) => {
    s.motion.transitionDurationMs = durationMs;
  });
}

/** Sets a box's start, which stops at its end; hands back the start as stored. */
export function setBoxTransitionStart(store: EditorStore, index: number, value: number): number {
  noteEdit(store, (s) => setTransitionStart(s.motion, index, value));
  return store.getState().motion.transitionStarts[index]!;
}

/** Sets a box's end, which stops at its start; hands back the end as stored. */
export function setBoxTransitionEnd(store: EditorStore, index: number, value: number): number {
  noteEdit(store, (s) => setTransitionEnd(s.motion, index, value));
  return store.getState().motion.transitionEnds[index]!;
}

/** Stores a window worked out by the timeline, start and end together. */
export function placeTransitionWindow(store: EditorStore, index: number, window: { start: number; end: number }): void {
  noteEdit(store, (s) => {
    s.motion.transitionStarts[index] = window.start;
    s.motion.transitionEnds[index] = window.end;
  });
}

export function nudgeBoxTransitionWindow(store: EditorStore, index: number, delta: number): void {
  const { motion } = store.getState();
  placeTransitionWindow(store, index, nudgeTransitionWindow(motion.transitionStarts[index]!, motion.transitionEnds[index]!, delta));
}

export function setBoxEasing(store: EditorStore, index: number, easing: string): void {
  noteEdit(store, (s) => {
    s.motion.transitionEasings[index] = easing;
  });
}

export function setEntryBehavior(store: EditorStore, index: number, behavior: string): void {
  noteEdit(store, (s) => {
    s.motion.entryBehaviors[index] = behavior;
  });
}

export function setExitBehavior(store: EditorStore, index: number, behavior: string): void {
  noteEdit(store, (s) => {
    s.motion.exitBehaviors[index] = behavior;
  });
}

export function toggleEntryScaleFromZero(store: EditorStore, index: number): void {
  noteEdit(store, (s) => {
    s.motion.entryScaleFromZero[index] = !s.motion.entryScaleFromZero[index];
  });
}

export function toggleExitScaleToZero(store: EditorStore, index: number): void {
  noteEdit(store, (s) => {
    s.motion.exitScaleToZero[index] = !s.motion.exitScaleToZero[index];
  });
}

/** "Hide cut" on the selected box; a disabled or missing selection has no toggle to click. */
export function toggleHideCut(store: EditorStore): void {
  const state = store.getState();
  const index = state.selectedBox;
  if (index === null || !state.poses[index]?.enabled) return;
  noteEdit(store, (s) => {
    s.motion.sourceTransitions[index] = s.motion.sourceTransitions[index] === 'hide-cut' ? 'cut-midpoint' : 'hide-cut';
  });
}
