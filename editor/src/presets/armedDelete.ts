// Deleting takes two clicks on the same row within a short time: the first arms, the second
// deletes. Arming another row moves the arming there and starts its time anew.

export const ARMED_DELETE_MS = 3000;

export interface Timers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const realTimers: Timers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface DeleteArmingDeps {
  armed(): string | null;
  setArmed(id: string | null): void;
  timers?: Timers;
  delayMs?: number;
}

export interface DeleteArming {
  /** A click on a delete button: "confirmed" when it was the armed one. */
  press(id: string): 'armed' | 'confirmed';
  /** Stops the pending lapse, for a view that goes. */
  stop(): void;
}

export function createDeleteArming(deps: DeleteArmingDeps): DeleteArming {
  const timers = deps.timers ?? realTimers;
  const delayMs = deps.delayMs ?? ARMED_DELETE_MS;
  let pending: unknown = null;
  const stop = () => {
    if (pending !== null) timers.clear(pending);
    pending = null;
  };
  return {
    press(id) {
      stop();
      if (deps.armed() === id) {
        deps.setArmed(null);
        return 'confirmed';
      }
      deps.setArmed(id);
      pending = timers.set(() => {
        pending = null;
        if (deps.armed() === id) deps.setArmed(null);
      }, delayMs);
      return 'armed';
    },
    stop,
  };
}
