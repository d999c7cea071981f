import { SERVICE_NOT_ANSWERING } from '../client/gate';
import type { RecallRequest, ServiceClient } from '../client/service';
import { serviceDownTooltip } from '../client/serviceRecovery';
import { buildSuperSourceRecord } from '../layout/records';
import { buildMotionRecord } from '../motion/record';
import { setError, type EditorStore } from '../state';
import { dualEngine, isConnected, type FrameStore } from '../state/frameState';
import { messageOf } from '../util/result';
import { recallSummaryText } from './recallOutcome';
import { recallDurationMs } from './recallProgress';

export type RecallClient = Pick<ServiceClient, 'recallPreset'>;

export interface RecallDeps {
  client: RecallClient;
  editor: EditorStore;
  frame: FrameStore;
}

export const CUT_SHORT_TEXT =
  'The move stopped part-way because the background service stopped before it finished. The switcher may hold part of the move; choose Apply again to finish it.';

/** "Apply" is offered while a preset is active, no connect is under way and the service is running. */
export function canApply(editor: { activePresetId: string | null }, frame: { connectUnderWay: boolean; serviceDown: boolean }): boolean {
  return editor.activePresetId !== null && !frame.connectUnderWay && !frame.serviceDown;
}

/** `mode` of the current status: "connected" means a real switcher is the target. */
export function applyTooltip(mode: string | null, serviceDown = false): string {
  if (serviceDown) return serviceDownTooltip('Apply');
  return mode === 'connected' ? 'Apply the selected layout to the ATEM' : 'Apply to mock ATEM';
}

/** Capture reads the switcher through the service: offered with a status, no connect and the service running. */
export function captureOffer(frame: { currentStatus: unknown; connectUnderWay: boolean; serviceDown: boolean }): {
  disabled: boolean;
  title: string | undefined;
} {
  return {
    disabled: frame.currentStatus === null || frame.connectUnderWay || frame.serviceDown,
    title: frame.serviceDown ? serviceDownTooltip('Capture') : undefined,
  };
}

/**
 * "Apply again" waits for the service: it is offered once the Shell has it running again and its
 * status has been read, as a click before that would send nothing.
 */
export function canApplyAgain(editor: { cutShortRecall: RecallRequest | null }, frame: { serviceDown: boolean; statusKnown: boolean }): boolean {
  return editor.cutShortRecall !== null && !frame.serviceDown && frame.statusKnown;
}

/**
 * Sends one recall; the answer comes when the move has ended, and a newer click's outcome replaces
 * this one's unseen. A recall that ends with no answer at all was cut short by the service's stop:
 * the switcher may be anywhere along the move, so the request is kept to be sent again.
 */
async function sendRecall(deps: RecallDeps, request: RecallRequest): Promise<void> {
  const { client, editor, frame } = deps;
  const live = request.live ?? false;
  let sequence = 0;
  editor.update((s) => {
    s.recallSequence += 1;
    sequence = s.recallSequence;
    s.errors.actionError = null;
    s.recallSummary = '';
    s.cutShortRecall = null;
    // A newer click's move replaces the older one's on the switcher, and so here.
    s.recallRun = { sequence, startedAt: performance.now(), durationMs: request.motion ? recallDurationMs(request.motion) : 0 };
  });
  let answer;
  try {
    answer = await client.recallPreset(request);
  } catch (reason) {
    answer = { ok: false as const, error: messageOf(reason) };
  }
  if (editor.getState().recallSequence !== sequence) return;
  editor.update((s) => {
    s.recallRun = null;
  });
  if (!answer.ok) {
    if (answer.error === SERVICE_NOT_ANSWERING) {
      editor.update((s) => {
        s.cutShortRecall = request;
        s.errors.actionError = CUT_SHORT_TEXT;
      });
      return;
    }
    setError(editor, 'actionError', answer.error);
    return;
  }
  const engine = request.superSourceId ?? 0;
  const summary = recallSummaryText(answer.value, live, dualEngine(frame.getState()) ? engine : null);
  editor.update((s) => {
    s.recallSummary = summary;
  });
}

/** Recalls the active preset with the stage's own layout and motion, edits not yet stored included. */
export async function applyToSwitcher(deps: RecallDeps, engine = deps.editor.getState().selectedEngine): Promise<void> {
  const { editor, frame } = deps;
  const presetId = editor.getState().activePresetId;
  const status = frame.getState().currentStatus;
  if (presetId === null || status === null) return;
  const { poses, motion } = editor.getState();
  await sendRecall(deps, {
    presetId,
    live: isConnected(status),
    superSource: buildSuperSourceRecord(poses),
    motion: buildMotionRecord(poses, motion),
    superSourceId: engine,
  });
}

/**
 * Sends the move that was cut short again: the same preset, layout, motion and engine, whatever the
 * stage holds now. Whether it is live is read afresh, since the restarted service may hold another
 * connection than the one the first attempt went to.
 */
export async function applyAgain(deps: RecallDeps): Promise<void> {
  const { editor, frame } = deps;
  const request = editor.getState().cutShortRecall;
  const status = frame.getState().currentStatus;
  if (request === null || status === null || frame.getState().serviceRecovery.kind !== 'running') return;
  await sendRecall(deps, { ...request, live: isConnected(status) });
}

/** A recall's move is playing: Apply says so, and stays enabled so that a second press takes over. */
export function recallRunning(editor: { recallRun: unknown }): boolean {
  return editor.recallRun !== null;
}
