import { useEffect, useState } from 'react';
import type { EditorState, EditorStore, RecallRun } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import { recallProgressPercent } from './recallProgress';

const selectSummary = (s: EditorState) => s.recallSummary;
const selectRun = (s: EditorState) => s.recallRun;

/** How far the move has come, redrawn with the display while it plays. */
function RecallProgress({ run }: { run: RecallRun }) {
  const [percent, setPercent] = useState(() => recallProgressPercent(run, performance.now()));
  useEffect(() => {
    let frame = 0;
    const tick = () => {
      const now = recallProgressPercent(run, performance.now());
      setPercent(now);
      if (now < 100) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [run]);
  return (
    <div className="recall-progress" role="progressbar" aria-label="Recall progress" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
      <div className="recall-progress-fill" style={{ width: `${percent}%` }} />
    </div>
  );
}

/**
 * Beside Apply, in a place of its own: the progress of the recall under way, then its outcome,
 * announced politely. The place is kept while empty, so nothing around it moves.
 */
export function RecallStatus({ store }: { store: EditorStore }) {
  const recallSummary = useStoreSelection(store, selectSummary);
  const run = useStoreSelection(store, selectRun, Object.is);
  return (
    <div className="recall-status">
      {run ? <RecallProgress key={run.sequence} run={run} /> : null}
      <p className="recall-summary" role="status" aria-live="polite" title={recallSummary || undefined}>
        {recallSummary}
      </p>
    </div>
  );
}
