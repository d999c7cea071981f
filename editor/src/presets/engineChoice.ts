import type { EditorStore } from '../state';
import { dualEngine, type FrameStore } from '../state/frameState';

// Which SuperSource engine Preview, Apply and Capture act on. Choosing one never enters the edit
// history: it is a setting of the session, not of the layout.

export function chooseEngine(editor: EditorStore, engine: number): void {
  if (editor.getState().selectedEngine === engine) return;
  editor.update((s) => {
    s.selectedEngine = engine;
  });
}

/** Back to SuperSource 1: when a connect starts, and whenever the second engine can no longer be addressed. */
export function resetSelectedEngine(editor: EditorStore): void {
  chooseEngine(editor, 0);
}

/** Follows the frame for as long as the view lives; the answer stops following. */
export function followDualEngine(editor: EditorStore, frame: FrameStore): () => void {
  return frame.subscribe(() => {
    if (!dualEngine(frame.getState())) resetSelectedEngine(editor);
  });
}
