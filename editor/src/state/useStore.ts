import { useCallback, useRef, useSyncExternalStore } from 'react';
import type { Store } from './store';

/** Re-renders the component on every change of the store and hands back its state. */
export function useStoreState<S>(store: Store<S>): S {
  // The page's first frame is rendered when the page is built, from the same state.
  useSyncExternalStore(store.subscribe, store.getVersion, store.getVersion);
  return store.getState();
}

/** Same members holding the same values (compared with Object.is). */
export function shallowEqual<T>(a: T, b: T): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.is((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

/**
 * Re-renders the component only when its own selection of the store changes. The store changes in
 * place on every pointer move of a drag, so a panel that shows a few members selects them here
 * instead of following every change.
 */
export function useStoreSelection<S, T>(store: Store<S>, select: (state: S) => T, equal: (a: T, b: T) => boolean = shallowEqual): T {
  const last = useRef<{ version: number; select: (state: S) => T; value: T } | null>(null);
  const snapshot = useCallback((): T => {
    const version = store.getVersion();
    const cached = last.current;
    if (cached && cached.version === version && cached.select === select) return cached.value;
    const next = select(store.getState());
    const value = cached && equal(cached.value, next) ? cached.value : next;
    last.current = { version, select, value };
    return value;
  }, [store, select, equal]);
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}
