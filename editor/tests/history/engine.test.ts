import { describe, expect, it } from 'vitest';
import {
  beginPointerGesture,
  beginStageGesture,
  canRedo,
  canUndo,
  commitHistory,
  createHistory,
  editedStateFromSnapshot,
  endGesture,
  pointerReleased,
  redo,
  resetHistory,
  snapshotsEqual,
  takeSnapshot,
  undo,
  type EditedState,
} from '../../src/history';
import { defaultPoses } from '../../src/layout';
import { defaultMotionState } from '../../src/motion';

function start(): EditedState {
  return { poses: defaultPoses(), motion: defaultMotionState() };
}

describe('snapshots', () => {
  it('hold the edited state in their fixed member order, as copies', () => {
    const state = start();
    const snapshot = takeSnapshot(state);
    expect(Object.keys(snapshot)).toEqual([
      'poses',
      'entryBehaviors',
      'exitBehaviors',
      'entryScaleFromZero',
      'exitScaleToZero',
      'sourceTransitions',
      'cropAspectWidths',
      'cropAspectHeights',
      'cropAspectLinked',
      'transitionDurationMs',
      'transitionStarts',
      'transitionEnds',
      'transitionEasings',
    ]);
    state.poses[0]!.x = 500;
    state.motion.entryBehaviors[0] = 'left';
    expect(snapshot.poses[0]!.x).toBe(0);
    expect(snapshot.entryBehaviors[0]).toBe('nearest-edge');
  });

  it('give the edited state back', () => {
    const state = start();
    state.poses[2]!.crop.top = 77;
    state.motion.transitionEnds[3] = 0.4;
    expect(editedStateFromSnapshot(takeSnapshot(state))).toEqual(state);
    expect(snapshotsEqual(takeSnapshot(state), takeSnapshot(start()))).toBe(false);
  });
});

describe('the edit history', () => {
  it('starts empty with the start state as its baseline', () => {
    const state = start();
    const history = createHistory(state);
    expect([canUndo(history), canRedo(history)]).toEqual([false, false]);
    expect(undo(history, state)).toBeNull();
    expect(redo(history, state)).toBeNull();
  });

  it('adds no step for a commit that changes nothing', () => {
    const state = start();
    const history = createHistory(state);
    commitHistory(history, state);
    expect(canUndo(history)).toBe(false);
  });

  it('makes one step of a whole pointer gesture', () => {
    const state = start();
    const history = createHistory(state);
    beginPointerGesture(history, state, 7);
    for (let x = 0; x <= 900; x += 30) {
      state.poses[0]!.x = x;
      commitHistory(history, state);
    }
    expect(canUndo(history)).toBe(false);
    pointerReleased(history, state, 7);
    expect(history.undoStack).toHaveLength(1);
    expect(undo(history, state)?.poses[0]!.x).toBe(0);
  });

  it('ignores the release of another pointer', () => {
    const state = start();
    const history = createHistory(state);
    beginPointerGesture(history, state, 1);
    state.poses[0]!.size = 500;
    pointerReleased(history, state, 2);
    expect(history.pointerGesture).toBe(1);
    expect(canUndo(history)).toBe(false);
    endGesture(history, state);
    expect(canUndo(history)).toBe(true);
  });

  it('makes one step of a stage press and commits what went before a new press', () => {
    const state = start();
    const history = createHistory(state);
    beginStageGesture(history, state);
    state.poses[1]!.y = 100;
    commitHistory(history, state);
    // A new press ends the previous gesture, committing it.
    beginPointerGesture(history, state, 3);
    expect(history.undoStack).toHaveLength(1);
    expect(history.stageGesture).toBe(false);
    state.poses[1]!.y = 200;
    endGesture(history, state);
    expect(history.undoStack).toHaveLength(2);
  });

  it('adds no step for a click on a control that leaves the value unchanged', () => {
    const state = start();
    const history = createHistory(state);
    beginPointerGesture(history, state, 1);
    pointerReleased(history, state, 1);
    expect(canUndo(history)).toBe(false);
  });

  it('makes each changing keystroke its own step', () => {
    const state = start();
    const history = createHistory(state);
    for (const typed of [4, 45, 450]) {
      state.poses[0]!.size = typed;
      commitHistory(history, state);
    }
    expect(history.undoStack).toHaveLength(3);
  });

  it('goes back and forth, and a new edit after an undo empties the redo stack', () => {
    const state = start();
    const history = createHistory(state);
    const apply = (snapshot: ReturnType<typeof undo>) => {
      if (!snapshot) throw new Error('expected a snapshot');
      Object.assign(state, editedStateFromSnapshot(snapshot));
    };
    state.motion.transitionDurationMs = 2000;
    commitHistory(history, state);
    state.motion.transitionDurationMs = 3000;
    commitHistory(history, state);

    apply(undo(history, state));
    expect(state.motion.transitionDurationMs).toBe(2000);
    apply(undo(history, state));
    expect(state.motion.transitionDurationMs).toBe(1000);
    expect(canUndo(history)).toBe(false);
    apply(redo(history, state));
    expect(state.motion.transitionDurationMs).toBe(2000);
    expect(canRedo(history)).toBe(true);

    state.motion.sourceTransitions[0] = 'hide-cut';
    commitHistory(history, state);
    expect(canRedo(history)).toBe(false);
    apply(undo(history, state));
    expect(state.motion.sourceTransitions[0]).toBe('cut-midpoint');
    expect(state.motion.transitionDurationMs).toBe(2000);
  });

  it('ends a gesture under way before undoing, so the gesture itself is undone', () => {
    const state = start();
    const history = createHistory(state);
    beginPointerGesture(history, state, 1);
    state.poses[0]!.x = 300;
    const snapshot = undo(history, state);
    expect(snapshot?.poses[0]!.x).toBe(0);
    expect(history.pointerGesture).toBeNull();
    expect(canRedo(history)).toBe(true);
  });

  it('starts afresh on reset with the current state as baseline', () => {
    const state = start();
    const history = createHistory(state);
    state.poses[0]!.x = 10;
    commitHistory(history, state);
    beginStageGesture(history, state);
    resetHistory(history, state);
    expect([canUndo(history), canRedo(history), history.stageGesture, history.pointerGesture]).toEqual([false, false, false, null]);
    commitHistory(history, state);
    expect(canUndo(history)).toBe(false);
  });
});
