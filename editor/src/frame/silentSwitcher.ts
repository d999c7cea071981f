import type { FrameStore } from '../state/frameState';

// A switcher that does not answer a connect leaves the service trying for ever; after a while the
// connection bar says so and what to check, and the words go as soon as the switcher answers.

export const SILENT_SWITCHER_AFTER_MS = 5000;

export function silentSwitcherHint(host: string): string {
  const where = host.trim() === '' ? 'the switcher' : `the switcher at ${host.trim()}`;
  return (
    `No answer from ${where}. Check that it is switched on, that the address is right and that this ` +
    'computer is on the same network. Orvanta keeps trying.'
  );
}

/** A real switcher is the target and the service is still waiting for its first answer. */
export function awaitingSwitcher(status: { mode: string; connection: string } | null): boolean {
  return status?.mode === 'connected' && status.connection === 'connecting';
}

export interface SilentSwitcherTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: SilentSwitcherTimers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Follows the frame: the wait starts when the status first says the switcher is being connected (or
 * a connect is sent), and the hint shows once it has lasted the whole time. Returns the stop.
 */
export function watchSilentSwitcher(frame: FrameStore, timers: SilentSwitcherTimers = realTimers): () => void {
  let timer: unknown = null;
  const clear = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
  const follow = () => {
    const state = frame.getState();
    const waiting = awaitingSwitcher(state.currentStatus) || state.connectUnderWay;
    if (!waiting) {
      clear();
      if (state.silentSwitcherHost !== null)
        frame.update((s) => {
          s.silentSwitcherHost = null;
        });
      return;
    }
    if (timer !== null || state.silentSwitcherHost !== null) return;
    timer = timers.setTimeout(() => {
      timer = null;
      const now = frame.getState();
      if (!(awaitingSwitcher(now.currentStatus) || now.connectUnderWay)) return;
      frame.update((s) => {
        s.silentSwitcherHost = s.connectHost ?? s.atemHostField;
      });
    }, SILENT_SWITCHER_AFTER_MS);
  };
  const unsubscribe = frame.subscribe(follow);
  follow();
  return () => {
    unsubscribe();
    clear();
  };
}
