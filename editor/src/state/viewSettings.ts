import type { EditorStore } from './editorState';

// The stage's view settings (snap and grid). None of these enters the edit history or marks the
// stage edited: they change how the layout is shown and edited, not the layout.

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
