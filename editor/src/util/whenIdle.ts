import { afterFirstFrame } from './afterFirstFrame';

/** The longest a wait for an idle moment lasts: a page kept busy still gets there. */
const IDLE_WAIT_LIMIT_MS = 1000;

/**
 * Settles once the page has drawn its first frame and then has a moment with nothing to do, so that
 * work nobody waits for never holds up the first answers to the user's presses and keys; where idle
 * moments are not told (no browser), right after the first frame.
 */
export function afterFirstFrameWhenIdle(): Promise<void> {
  return afterFirstFrame().then(
    () =>
      new Promise((resolve) => {
        if (typeof requestIdleCallback === 'function') requestIdleCallback(() => resolve(), { timeout: IDLE_WAIT_LIMIT_MS });
        else resolve();
      }),
  );
}
