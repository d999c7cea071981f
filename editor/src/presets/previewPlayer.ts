import type { ServiceClient } from '../client/service';
import { setError, type EditorStore } from '../state';
import { dualEngine, type FrameStore } from '../state/frameState';
import { deepCopy } from '../util/clone';
import { messageOf } from '../util/result';
import type { PreviewSurface } from '../layout/stage/previewSurface';
import { previewFrame, previewTracks, startPoses } from './previewFrames';

/** The page's per-frame callback; frames come at the display's rate, not at the show's animation rate. */
export interface FrameClock {
  request(callback: (now: number) => void): number;
  cancel(handle: number): void;
}

export const pageFrameClock: FrameClock = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export type PreviewClient = Pick<ServiceClient, 'getSwitcherState'>;

export interface PreviewDeps {
  client: PreviewClient;
  editor: EditorStore;
  frame: FrameStore;
  stage(): PreviewSurface | null;
  clock?: FrameClock;
}

export function canPreview(editor: { previewRunning: boolean }, frame: { connectUnderWay: boolean }): boolean {
  return !editor.previewRunning && !frame.connectUnderWay;
}

function setPreviewRunning(editor: EditorStore, running: boolean): void {
  editor.update((s) => {
    s.previewRunning = running;
  });
}

/**
 * Plays on the stage the move a recall would make, from the switcher's current boxes to the stage's.
 * Nothing in the layout, the motion or the history changes, and nothing reaches the switcher.
 * Settles when the preview has ended, however it ended.
 */
export async function previewLayout(deps: PreviewDeps, engine = deps.editor.getState().selectedEngine): Promise<void> {
  const { client, editor, frame } = deps;
  const clock = deps.clock ?? pageFrameClock;
  if (!deps.stage() || editor.getState().previewRunning) return;
  setError(editor, 'actionError', null);
  setPreviewRunning(editor, true);
  const dualHeld = dualEngine(frame.getState());

  let read;
  try {
    read = await client.getSwitcherState();
  } catch (reason) {
    read = { ok: false as const, error: messageOf(reason) };
  }
  const { poses, motion } = editor.getState();
  const starts = read.ok ? startPoses(read.value, engine, poses, dualHeld) : read;
  const surface = deps.stage();
  if (!starts.ok || !surface) {
    if (!starts.ok) setError(editor, 'actionError', starts.error);
    setPreviewRunning(editor, false);
    return;
  }
  const durationMs = motion.transitionDurationMs;
  const tracks = previewTracks(starts.value, deepCopy(poses), deepCopy(motion));

  await new Promise<void>((ended) => {
    let handle = 0;
    let startedAt: number | null = null;
    let over = false;
    const finish = (giveBack: boolean) => {
      if (over) return;
      over = true;
      clock.cancel(handle);
      setPreviewRunning(editor, false);
      if (giveBack) surface.endPreview();
      ended();
    };
    const draw = (now: number) => {
      if (over) return;
      startedAt ??= now;
      const shown = previewFrame(tracks, durationMs, now - startedAt);
      surface.drawPreview(shown.boxes);
      if (shown.progress >= 1) finish(true);
      else handle = clock.request(draw);
    };
    surface.beginPreview((why) => finish(why === 'stopped'));
    handle = clock.request(draw);
  });
}
