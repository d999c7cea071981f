import type { EditorStore } from '../../state';

// Grid changes are view settings: they neither enter the edit history nor mark the stage edited.

export function setSnapEnabled(store: EditorStore, enabled: boolean): void {
  store.update((s) => {
    s.snapEnabled = enabled;
  });
}

export function chooseGridAspect(store: EditorStore, square: boolean): void {
  if (store.getState().grid.squareGrid === square) return;
  store.update((s) => {
    s.grid = { ...s.grid, squareGrid: square };
  });
}

export function setGridSubdivisions(store: EditorStore, value: number): void {
  store.update((s) => {
    s.grid = s.grid.squareGrid ? { ...s.grid, squareGridSubdivisions: value } : { ...s.grid, widescreenGridSubdivisions: value };
  });
}

/** The slider's range for the grid in use: square cells come in steps of 16. */
export function subdivisionSliderRange(squareGrid: boolean): { min: number; max: number; step: number } {
  return squareGrid ? { min: 16, max: 64, step: 16 } : { min: 6, max: 64, step: 1 };
}
