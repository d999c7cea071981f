/**
 * The one store the Editor's views subscribe to. State is a plain object changed in place by the
 * editing operations; every change bumps a version number, which is what views compare (React's
 * useSyncExternalStore takes `getVersion` as its snapshot).
 */
export interface Store<S> {
  getState(): S;
  getVersion(): number;
  /** Runs a change and tells every subscriber once afterwards. */
  update(change: (state: S) => void): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<S>(initial: S): Store<S> {
  const state = initial;
  let version = 0;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    getVersion: () => version,
    update(change) {
      change(state);
      version += 1;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
