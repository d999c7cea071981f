import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';

const selectSummary = (s: EditorState) => s.recallSummary;

/** The last recall's outcome, announced politely once it arrives. */
export function RecallSummary({ store }: { store: EditorStore }) {
  const recallSummary = useStoreSelection(store, selectSummary);
  return (
    <p className="recall-summary" role="status" aria-live="polite">
      {recallSummary}
    </p>
  );
}
