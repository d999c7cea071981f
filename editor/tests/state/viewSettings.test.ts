import { describe, expect, it } from 'vitest';
import { gridSubdivisionsInUse } from '../../src/layout/grid';
import { canUndo } from '../../src/history/engine';
import { chooseGridAspect, createEditorStore, setGridSubdivisions, setSnapEnabled } from '../../src/state';

describe('grid controls', () => {
  it('change the grid without entering the history or marking the stage edited', () => {
    const store = createEditorStore();
    setGridSubdivisions(store, 24);
    chooseGridAspect(store, true);
    setGridSubdivisions(store, 48);
    setSnapEnabled(store, false);
    const s = store.getState();
    expect(s.grid).toEqual({ widescreenGridSubdivisions: 24, squareGridSubdivisions: 48, squareGrid: true });
    expect(gridSubdivisionsInUse(s.grid)).toBe(48);
    expect(canUndo(s.history)).toBe(false);
    expect(s.flags.stageEdited).toBe(false);
  });

  it('choosing the aspect already in use changes nothing, and the other brings back its own count', () => {
    const store = createEditorStore();
    setGridSubdivisions(store, 20);
    const version = store.getVersion();
    chooseGridAspect(store, false);
    expect(store.getVersion()).toBe(version);
    chooseGridAspect(store, true);
    expect(gridSubdivisionsInUse(store.getState().grid)).toBe(16);
    chooseGridAspect(store, false);
    expect(gridSubdivisionsInUse(store.getState().grid)).toBe(20);
  });
});
