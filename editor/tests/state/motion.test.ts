import { describe, expect, it } from 'vitest';
import { canRedo, canUndo } from '../../src/history';
import { durationPercentText, windowTimesRow } from '../../src/motion';
import {
  createEditorStore,
  nudgeBoxTransitionWindow,
  placeTransitionWindow,
  pointerGestureReleased,
  pointerGestureStarted,
  redoEdit,
  setBoxEasing,
  setBoxTransitionEnd,
  setBoxTransitionStart,
  setEntryBehavior,
  setExitBehavior,
  setTransitionDuration,
  toggleEntryScaleFromZero,
  toggleExitScaleToZero,
  toggleHideCut,
  undoEdit,
  type EditorStore,
} from '../../src/state';

function shown(store: EditorStore, index: number) {
  const { motion } = store.getState();
  const start = motion.transitionStarts[index]!;
  const end = motion.transitionEnds[index]!;
  return { percent: durationPercentText(start, end), times: windowTimesRow(start, end, motion.transitionDurationMs) };
}

describe("a box's window set by its start and end", () => {
  it.each([
    [
      'a window of a quarter to three quarters of 2000 ms',
      [
        ['start', 0.25],
        ['end', 0.75],
      ],
      [0.25, 0.75],
      '50%',
      'Start: 500 ms \u00b7 End: 1500 ms',
    ],
    [
      'a start typed above the end stops at the end',
      [
        ['end', 0.5],
        ['start', 0.9],
      ],
      [0.5, 0.5],
      '0%',
      'Start: 1000 ms \u00b7 End: 1000 ms',
    ],
    [
      'an end typed below the start stops at the start',
      [
        ['start', 0.4],
        ['end', 0.1],
      ],
      [0.4, 0.4],
      '0%',
      'Start: 800 ms \u00b7 End: 800 ms',
    ],
    ['the whole move', [], [0, 1], '100%', 'Start: 0 ms \u00b7 End: 2000 ms'],
  ] as const)('%s', (_name, typed, [start, end], percent, window) => {
    const store = createEditorStore();
    setTransitionDuration(store, 2000);
    const handedBack = typed.map(([which, value]) =>
      which === 'start' ? setBoxTransitionStart(store, 1, value) : setBoxTransitionEnd(store, 1, value),
    );
    const { motion } = store.getState();
    expect([motion.transitionStarts[1], motion.transitionEnds[1]]).toEqual([start, end]);
    // What the field that changed shows again is what was stored.
    if (typed.length > 0) expect(handedBack.at(-1)).toBe(typed.at(-1)![0] === 'start' ? start : end);
    expect(shown(store, 1)).toEqual({ percent, times: { origin: '0 ms', window, whole: '2000 ms' } });
    // The other boxes keep the whole move.
    expect([motion.transitionStarts[0], motion.transitionEnds[0]]).toEqual([0, 1]);
  });
});

describe('motion edits and the edit history', () => {
  it.each([
    ['the duration', (s: EditorStore) => setTransitionDuration(s, 1500), (s: EditorStore) => s.getState().motion.transitionDurationMs],
    ['a start', (s: EditorStore) => setBoxTransitionStart(s, 0, 0.3), (s: EditorStore) => s.getState().motion.transitionStarts[0]],
    ['an end', (s: EditorStore) => setBoxTransitionEnd(s, 0, 0.6), (s: EditorStore) => s.getState().motion.transitionEnds[0]],
    ['the easing', (s: EditorStore) => setBoxEasing(s, 0, 'linear'), (s: EditorStore) => s.getState().motion.transitionEasings[0]],
    ['the entry', (s: EditorStore) => setEntryBehavior(s, 0, 'top-left'), (s: EditorStore) => s.getState().motion.entryBehaviors[0]],
    ['the exit', (s: EditorStore) => setExitBehavior(s, 0, 'bottom'), (s: EditorStore) => s.getState().motion.exitBehaviors[0]],
    ['scale up', (s: EditorStore) => toggleEntryScaleFromZero(s, 0), (s: EditorStore) => s.getState().motion.entryScaleFromZero[0]],
    ['scale down', (s: EditorStore) => toggleExitScaleToZero(s, 0), (s: EditorStore) => s.getState().motion.exitScaleToZero[0]],
    ['hide cut', (s: EditorStore) => toggleHideCut(s), (s: EditorStore) => s.getState().motion.sourceTransitions[0]],
    [
      'the window',
      (s: EditorStore) => placeTransitionWindow(s, 0, { start: 0.2, end: 0.5 }),
      (s: EditorStore) => s.getState().motion.transitionStarts[0],
    ],
  ] as const)('changing %s is one step that marks the stage edited', (_name, change, read) => {
    const store = createEditorStore();
    const before = read(store);
    change(store);
    const after = read(store);
    expect(after).not.toEqual(before);
    expect(store.getState().flags.stageEdited).toBe(true);
    expect(store.getState().history.undoStack).toHaveLength(1);
    undoEdit(store);
    expect(read(store)).toEqual(before);
    expect(canUndo(store.getState().history)).toBe(false);
    redoEdit(store);
    expect(read(store)).toEqual(after);
  });

  it('folds a whole window drag into one step', () => {
    const store = createEditorStore();
    placeTransitionWindow(store, 2, { start: 0.2, end: 0.5 });
    pointerGestureStarted(store, 7);
    for (const start of [0.25, 0.3, 0.45, 0.53]) placeTransitionWindow(store, 2, { start, end: start + 0.3 });
    pointerGestureReleased(store, 7);
    expect(store.getState().history.undoStack).toHaveLength(2);
    undoEdit(store);
    const { motion } = store.getState();
    expect([motion.transitionStarts[2], motion.transitionEnds[2]]).toEqual([0.2, 0.5]);
    expect(canRedo(store.getState().history)).toBe(true);
  });

  it('takes one step per key on the window, and none for a key that cannot move it further', () => {
    const store = createEditorStore();
    nudgeBoxTransitionWindow(store, 0, 0.01);
    expect(store.getState().history.undoStack).toHaveLength(0);
    placeTransitionWindow(store, 0, { start: 0.68, end: 0.98 });
    nudgeBoxTransitionWindow(store, 0, 0.01);
    nudgeBoxTransitionWindow(store, 0, 0.01);
    nudgeBoxTransitionWindow(store, 0, 0.01);
    const { motion, history } = store.getState();
    expect([motion.transitionStarts[0], motion.transitionEnds[0]]).toEqual([0.7, 1]);
    expect(history.undoStack).toHaveLength(3);
    undoEdit(store);
    expect([store.getState().motion.transitionStarts[0], store.getState().motion.transitionEnds[0]]).toEqual([0.69, 0.99]);
  });
});
