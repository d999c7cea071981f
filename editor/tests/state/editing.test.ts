import { describe, expect, it } from 'vitest';
import { canRedo, canUndo } from '../../src/history';
import { defaultPoses } from '../../src/layout';
import { defaultMotionState, motionStateFromRecord } from '../../src/motion';
import {
  applyWorkingPose,
  bannerError,
  clearSelection,
  createEditorStore,
  gestureEnded,
  hasUnsavedChanges,
  isSelected,
  noteEdit,
  pointerGestureReleased,
  pointerGestureStarted,
  redoEdit,
  replaceEditedState,
  selectBox,
  setError,
  setFlag,
  stageGestureStarted,
  toggleHideCut,
  undoEdit,
} from '../../src/state';

describe('the Editor store', () => {
  it('tells subscribers of every change until they unsubscribe', () => {
    const store = createEditorStore();
    let calls = 0;
    const unsubscribe = store.subscribe(() => (calls += 1));
    const before = store.getVersion();
    selectBox(store, 2);
    expect(calls).toBe(1);
    expect(store.getVersion()).toBeGreaterThan(before);
    unsubscribe();
    selectBox(store, 1);
    expect(calls).toBe(1);
  });

  it('starts with box 1 selected, nothing edited and no error', () => {
    const state = createEditorStore().getState();
    expect(state.selectedBox).toBe(0);
    expect(state.workingPose).toEqual({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 0 } });
    expect(hasUnsavedChanges(state)).toBe(false);
    expect(bannerError(state)).toBeNull();
    expect([canUndo(state.history), canRedo(state.history)]).toEqual([false, false]);
  });

  it('knows a box as selected only with its tab and its own geometry in the working copy', () => {
    const store = createEditorStore();
    expect(isSelected(store.getState(), 0)).toBe(true);
    expect(isSelected(store.getState(), 1)).toBe(false);
    store.update((s) => (s.workingPose.x = 100));
    expect(isSelected(store.getState(), 0)).toBe(false);
    selectBox(store, 0);
    expect(isSelected(store.getState(), 0)).toBe(true);
    store.update((s) => (s.highlightedTab = 2));
    expect(isSelected(store.getState(), 0)).toBe(false);
    clearSelection(store);
    expect(isSelected(store.getState(), 0)).toBe(false);
    expect(isSelected(store.getState(), 7)).toBe(false);
  });
});

describe('editing through the store', () => {
  it('drags a box as one step and undoes it to where the drag began', () => {
    const store = createEditorStore();
    stageGestureStarted(store);
    for (const x of [100, 200, 300, 400]) {
      store.update((s) => (s.workingPose.x = x));
      applyWorkingPose(store);
    }
    gestureEnded(store);
    const state = store.getState();
    expect(state.poses[0]!.x).toBe(400);
    expect(state.history.undoStack).toHaveLength(1);
    expect(state.flags.stageEdited).toBe(true);
    undoEdit(store);
    expect(store.getState().poses[0]!.x).toBe(0);
    expect(store.getState().workingPose.x).toBe(0);
  });

  it('keeps enabled and source when the working pose is applied', () => {
    const store = createEditorStore();
    selectBox(store, 3);
    store.update((s) => {
      s.poses[3]!.enabled = true;
      s.workingPose.size = 250;
    });
    applyWorkingPose(store);
    expect(store.getState().poses[3]).toMatchObject({ enabled: true, source: 4, size: 250 });
  });

  it('applies nothing without a selected box', () => {
    const store = createEditorStore();
    clearSelection(store);
    store.update((s) => (s.workingPose.x = 900));
    applyWorkingPose(store);
    expect(store.getState().poses.map((p) => p.x)).toEqual([0, 0, 0, 0]);
    expect(store.getState().flags.stageEdited).toBe(false);
  });

  it('records a direct edit, and a slider drag is one step', () => {
    const store = createEditorStore();
    pointerGestureStarted(store, 5);
    for (const end of [0.9, 0.8, 0.7]) noteEdit(store, (s) => (s.motion.transitionEnds[0] = end));
    pointerGestureReleased(store, 5);
    expect(store.getState().history.undoStack).toHaveLength(1);
  });

  it('sets stageEdited on undo even when it returns to the layout as loaded, and keeps the selection', () => {
    const store = createEditorStore();
    replaceEditedState(store, defaultPoses(), defaultMotionState());
    selectBox(store, 1);
    noteEdit(store, (s) => (s.poses[1]!.enabled = true));
    setFlag(store, 'stageEdited', false);
    undoEdit(store);
    expect(store.getState().flags.stageEdited).toBe(true);
    expect(store.getState().poses[1]!.enabled).toBe(false);
    expect(store.getState().selectedBox).toBe(1);
    redoEdit(store);
    expect(store.getState().poses[1]!.enabled).toBe(true);
  });

  it('adds no step for selection changes', () => {
    const store = createEditorStore();
    selectBox(store, 2);
    clearSelection(store);
    selectBox(store, 0);
    expect(canUndo(store.getState().history)).toBe(false);
  });

  it('starts a fresh history when a layout is loaded, keeping a selection the layout has', () => {
    const store = createEditorStore();
    noteEdit(store, (s) => (s.poses[0]!.x = 50));
    selectBox(store, 2);
    const poses = defaultPoses();
    poses[2]!.size = 123;
    replaceEditedState(store, poses, defaultMotionState());
    const state = store.getState();
    expect([canUndo(state.history), canRedo(state.history)]).toEqual([false, false]);
    expect(state.selectedBox).toBe(2);
    expect(state.workingPose.size).toBe(123);
    poses[2]!.size = 999;
    expect(store.getState().poses[2]!.size).toBe(123);
  });

  it.each([
    ['fewer than four boxes fills the rest with hidden default boxes', 2],
    ['more than four boxes keeps the first four', 6],
  ])('loading a layout of %s', (_name, count) => {
    const store = createEditorStore();
    const poses = Array.from({ length: count }, (_, i) => ({ ...defaultPoses()[0]!, enabled: true, source: 10 + i, x: 100 * i }));
    const read = motionStateFromRecord(null, poses);
    if (!read.ok) throw new Error(read.error);
    const motion = { ...read.value, transitionEasings: poses.map(() => 'linear') };
    replaceEditedState(store, poses, motion);
    const state = store.getState();
    expect(state.poses).toHaveLength(4);
    expect(state.poses.map((p) => [p.enabled, p.source])).toEqual([0, 1, 2, 3].map((i) => (i < count ? [true, 10 + i] : [false, i + 1])));
    expect(state.motion.transitionEasings).toEqual([0, 1, 2, 3].map((i) => (i < count ? 'linear' : 'ease-in-out-cubic')));
    for (const perBox of Object.values(state.motion)) if (Array.isArray(perBox)) expect(perBox).toHaveLength(4);
  });

  it('selects box 1 after loading when nothing was selected', () => {
    const store = createEditorStore();
    clearSelection(store);
    replaceEditedState(store, defaultPoses(), defaultMotionState());
    expect(store.getState().selectedBox).toBe(0);
  });
});

describe('flags and error slots', () => {
  it.each(['stageEdited', 'libraryChanged', 'connectionSettingsChanged'] as const)('%s alone means unsaved changes', (flag) => {
    const store = createEditorStore();
    setFlag(store, flag, true);
    expect(hasUnsavedChanges(store.getState())).toBe(true);
  });

  it('shows the slots in their order of precedence', () => {
    const store = createEditorStore();
    setError(store, 'selectionReportError', 'report failed');
    expect(bannerError(store.getState())).toEqual({ slot: 'selectionReportError', message: 'report failed' });
    setError(store, 'serviceError', 'service stopped');
    expect(bannerError(store.getState())?.slot).toBe('serviceError');
    setError(store, 'actionError', 'bad file');
    expect(bannerError(store.getState())?.slot).toBe('actionError');
    setError(store, 'actionError', null);
    expect(bannerError(store.getState())?.slot).toBe('serviceError');
  });
});

describe('the Hide cut toggle', () => {
  it('switches the selected, enabled box as one undoable step', () => {
    const store = createEditorStore();
    toggleHideCut(store);
    expect(store.getState().motion.sourceTransitions[0]).toBe('hide-cut');
    expect(store.getState().flags.stageEdited).toBe(true);
    toggleHideCut(store);
    expect(store.getState().motion.sourceTransitions[0]).toBe('cut-midpoint');
    expect(store.getState().history.undoStack).toHaveLength(2);
    undoEdit(store);
    expect(store.getState().motion.sourceTransitions[0]).toBe('hide-cut');
  });

  it.each([
    ['a disabled box', (store: ReturnType<typeof createEditorStore>) => selectBox(store, 1)],
    ['no selection', (store: ReturnType<typeof createEditorStore>) => clearSelection(store)],
  ])('does nothing for %s', (_name, arrange) => {
    const store = createEditorStore();
    arrange(store);
    toggleHideCut(store);
    expect(store.getState().motion.sourceTransitions).toEqual(Array(4).fill('cut-midpoint'));
    expect(store.getState().flags.stageEdited).toBe(false);
  });
});
