import type { EditorStore } from '../state';
import { useStoreState } from '../state/useStore';
import './recall.css';

/** The last recall's outcome, announced politely once it arrives. */
export function RecallSummary({ store }: { store: EditorStore }) {
  const { recallSummary } = useStoreState(store);
  return (
    <p className="recall-summary" role="status" aria-live="polite">
      {recallSummary}
    </p>
  );
}
