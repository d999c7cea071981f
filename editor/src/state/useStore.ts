import { useSyncExternalStore } from 'react';
import type { Store } from './store';

/** Re-renders the component on every change of the store and hands back its state. */
export function useStoreState<S>(store: Store<S>): S {
  useSyncExternalStore(store.subscribe, store.getVersion);
  return store.getState();
}
