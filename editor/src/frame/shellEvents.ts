import { bridgeErrorText, type OrvantaBridge } from '../client/bridge';

export const SHELL_EVENTS = [
  'native-menu-open-show',
  'native-menu-open-recent',
  'native-menu-save-show',
  'native-menu-check-for-updates',
  'native-menu-preferences',
  'daemon-error',
  'daemon-restarted',
  'native-close-requested',
  'native-quit-requested',
] as const;

export type ShellEvent = (typeof SHELL_EVENTS)[number];
export type ShellEventHandlers = Partial<Record<ShellEvent, (payload: unknown) => void>>;

export interface Subscriptions {
  /** Cancels the subscriptions now, or as soon as they are made when they are still being made. */
  cancel(): void;
}

/**
 * Subscribes to all nine events at once. The handlers are looked up when an event arrives, so a
 * feature that registers its handler later still receives it.
 */
export function subscribeShellEvents(
  bridge: OrvantaBridge,
  handlers: () => ShellEventHandlers,
  onFailure: (message: string) => void,
): Subscriptions {
  let cancelled = false;
  let unlisteners: (() => void)[] | null = null;
  Promise.all(SHELL_EVENTS.map((name) => bridge.listen(name, (payload) => handlers()[name]?.(payload)))).then(
    (made) => {
      if (cancelled) made.forEach((unlisten) => unlisten());
      else unlisteners = made;
    },
    (reason: unknown) => {
      if (!cancelled) onFailure(bridgeErrorText(reason));
    },
  );
  return {
    cancel() {
      cancelled = true;
      unlisteners?.forEach((unlisten) => unlisten());
      unlisteners = null;
    },
  };
}
