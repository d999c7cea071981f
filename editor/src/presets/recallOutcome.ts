import type { RecallResult } from '../client/records';

export const RECALL_SUPERSEDED = 'Recall superseded by a newer recall';
export const RECALL_CANCELLED = 'Recall cancelled because the ATEM connection changed';

/** The boxes a recall touched: every entry of its plan but the ones it left alone. */
export function changedBoxCount(result: RecallResult): number {
  const actions = Array.isArray(result.plan?.actions) ? result.plan.actions : [];
  return actions.filter((entry) => entry?.action !== 'unchanged').length;
}

/**
 * The line shown for a recall's outcome. `engine` is named only while both engines can be
 * addressed (null otherwise), since with one engine there is nothing to tell apart.
 */
export function recallSummaryText(result: RecallResult, live: boolean, engine: number | null): string {
  if (result.result === 'superseded') return RECALL_SUPERSEDED;
  if (result.result !== 'completed') return RECALL_CANCELLED;
  const n = changedBoxCount(result);
  const target = engine === null ? '' : ` to SuperSource ${engine + 1}`;
  return `${live ? 'Live' : 'Mock'} recall${target} completed: ${n} box${n === 1 ? '' : 'es'} changed`;
}
