import { canRedo, canUndo } from '../../history/engine';
import { redoEdit, undoEdit, type EditorState, type EditorStore } from '../../state';
import { useStoreSelection } from '../../state/useStore';

/** A curved arrow turning back to the left; mirrored it points forward for "Redo". */
function StepIcon({ forward }: { forward: boolean }) {
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.6"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <g transform={forward ? 'translate(16 0) scale(-1 1)' : undefined}>
        <path d="M5 3.5L2.5 6 5 8.5" />
        <path d="M2.5 6h7a4 4 0 0 1 0 8H6" />
      </g>
    </svg>
  );
}

function selectStacks({ history }: EditorState) {
  return { undo: canUndo(history), redo: canRedo(history) };
}

/**
 * Undo and redo as buttons: unlike the stage's keys they work with no box selected and with the
 * focus in a field, since pressing them takes the focus.
 */
export function CanvasActions({ store }: { store: EditorStore }) {
  const stacks = useStoreSelection(store, selectStacks);
  return (
    <div className="canvas-actions" role="group" aria-label="Canvas actions">
      <button type="button" className="icon-button" aria-label="Undo" title="Undo" disabled={!stacks.undo} onClick={() => undoEdit(store)}>
        <StepIcon forward={false} />
      </button>
      <button type="button" className="icon-button" aria-label="Redo" title="Redo" disabled={!stacks.redo} onClick={() => redoEdit(store)}>
        <StepIcon forward />
      </button>
    </div>
  );
}
