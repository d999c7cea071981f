import { createStore, type Store } from '../state/store';

export type PendingAction = 'close' | 'quit' | 'open';

/** A show that waits behind the prompt; the path is known when it came from a file. */
export interface PendingOpen {
  text: string;
  path: string | null;
}

export interface ClosePromptState {
  shown: boolean;
  /** A save is running, from the prompt or the menu: the prompt's buttons and further saves wait. */
  saving: boolean;
  pendingAction: PendingAction;
  pendingOpen: PendingOpen | null;
}

export type ClosePromptStore = Store<ClosePromptState>;

export function createClosePromptStore(): ClosePromptStore {
  return createStore<ClosePromptState>({ shown: false, saving: false, pendingAction: 'close', pendingOpen: null });
}

/** The page address that shows the prompt at start outside the Shell, so it can be looked at. */
export function asksForDebugPrompt(search: string): boolean {
  return new URLSearchParams(search).has('debug-dirty-prompt');
}
