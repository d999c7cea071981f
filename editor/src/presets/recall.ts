import type { ServiceClient } from '../client/service';
import { buildSuperSourceRecord } from '../layout/records';
import { buildMotionRecord } from '../motion/record';
import { setError, type EditorStore } from '../state';
import { dualEngine, isConnected, type FrameStore } from '../state/frameState';
import { messageOf } from '../util/result';
import { recallSummaryText } from './recallOutcome';

export type RecallClient = Pick<ServiceClient, 'recallPreset'>;

export interface RecallDeps {
  client: RecallClient;
  editor: EditorStore;
  frame: FrameStore;
}

/** "Apply" is offered while a preset is active and no connect is under way. */
export function canApply(editor: { activePresetId: string | null }, frame: { connectUnderWay: boolean }): boolean {
  return editor.activePresetId !== null && !frame.connectUnderWay;
}

/** `mode` of the current status: "connected" means a real switcher is the target. */
export function applyTooltip(mode: string | null): string {
  return mode === 'connected' ? 'Apply the selected layout to the ATEM' : 'Apply to mock ATEM';
}

/**
 * Recalls the active preset with the stage's own layout and motion, edits not yet stored included.
 * The answer comes when the move has ended; a newer click's outcome replaces this one's unseen.
 */
export async function applyToSwitcher(deps: RecallDeps, engine = deps.editor.getState().selectedEngine): Promise<void> {
  const { client, editor, frame } = deps;
  const presetId = editor.getState().activePresetId;
  const status = frame.getState().currentStatus;
  if (presetId === null || status === null) return;
  const live = isConnected(status);
  let sequence = 0;
  editor.update((s) => {
    s.recallSequence += 1;
    sequence = s.recallSequence;
    s.errors.actionError = null;
    s.recallSummary = '';
  });
  const { poses, motion } = editor.getState();
  let answer;
  try {
    answer = await client.recallPreset({
      presetId,
      live,
      superSource: buildSuperSourceRecord(poses),
      motion: buildMotionRecord(poses, motion),
      superSourceId: engine,
    });
  } catch (reason) {
    answer = { ok: false as const, error: messageOf(reason) };
  }
  if (editor.getState().recallSequence !== sequence) return;
  if (!answer.ok) {
    setError(editor, 'actionError', answer.error);
    return;
  }
  const summary = recallSummaryText(answer.value, live, dualEngine(frame.getState()) ? engine : null);
  editor.update((s) => {
    s.recallSummary = summary;
  });
}
