import type { ServiceClient } from '../client/service';
import type { EditorStore } from '../state';
import { takeSwitcherSuperSources, type FrameStore } from '../state/frameState';

/** Start to start, while a move plays: fast enough to watch the move, well above ten reads a second. */
export const LIVE_WATCH_INTERVAL_MS = 50;

export type LiveWatchClient = Pick<ServiceClient, 'getSwitcherState'>;

export interface LiveWatchDeps {
  client: LiveWatchClient;
  editor: EditorStore;
  frame: FrameStore;
}

export interface LiveWatch {
  /** One read at the status poll's pace; skipped while the move's own reads run or one is under way. */
  readWithPoll(): void;
  stop(): void;
}

/**
 * Keeps the frame's copy of what the switcher's engines hold: along with the status poll while
 * idle, and many times a second while a recall's move plays, with one read after it has ended.
 * A failed read leaves the last picture: the live view only watches, and the status poll and the
 * recall's own answer already report a service that is gone.
 */
export function createLiveWatch({ client, editor, frame }: LiveWatchDeps): LiveWatch {
  let stopped = false;
  let reading = false;
  let watching = false;
  let pause: { timer: ReturnType<typeof setTimeout>; resume: () => void } | null = null;

  async function readOnce(): Promise<void> {
    reading = true;
    try {
      const answer = await client.getSwitcherState();
      if (!stopped && answer.ok) takeSwitcherSuperSources(frame, answer.value.superSources);
    } finally {
      reading = false;
    }
  }

  function wait(ms: number): Promise<void> {
    return new Promise((resolve) => {
      const entry = {
        timer: setTimeout(() => {
          if (pause === entry) pause = null;
          resolve();
        }, ms),
        resume: resolve,
      };
      pause = entry;
    });
  }

  const moving = () => editor.getState().recallRun !== null;

  async function watchMove(): Promise<void> {
    watching = true;
    try {
      while (!stopped && moving()) {
        const started = performance.now();
        await readOnce();
        if (stopped) return;
        await wait(Math.max(0, LIVE_WATCH_INTERVAL_MS - (performance.now() - started)));
      }
      // The recall answers once its last frame is sent; a read before that may have missed it.
      if (!stopped) await readOnce();
    } finally {
      watching = false;
    }
  }

  const unsubscribe = editor.subscribe(() => {
    if (!stopped && !watching && moving()) void watchMove();
  });

  return {
    readWithPoll() {
      if (stopped || watching || reading) return;
      void readOnce();
    },
    stop() {
      stopped = true;
      unsubscribe();
      if (pause) {
        clearTimeout(pause.timer);
        pause.resume();
        pause = null;
      }
    },
  };
}
