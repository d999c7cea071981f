import { bridgeErrorText, type OrvantaBridge } from '../client/bridge';

export const SHELL_EVENTS = [
  'native-menu-open-show',
  'native-menu-open-recent',
  'native-menu-save-show',
  'native-menu-save-show-as',
  'native-menu-new-preset',
  'native-menu-preview',
  'native-menu-apply',
  'native-menu-next-preset',
  'native-menu-previous-preset',
  'native-menu-check-for-updates',
  'native-menu-preferences',
  'daemon-error',
  'daemon-recovery-scheduled',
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
 * Subscribes to every event at once. The handlers are looked up when an event arrives, so a
 * feature that registers its handler later still receives it.
 */
export function subscribeShellEvents(bridge: OrvantaBridge, handlers: () => ShellEventHandlers, onFailure: (message: string) => void): Subscriptions {
  let cancelled = false;
  let unlisteners: (() => void)[] | null = null;
  // Settled one by one, so that the subscriptions that were made are kept (and cancelled when the
  // view goes) even when another one failed.
  void Promise.allSettled(SHELL_EVENTS.map((name) => bridge.listen(name, (payload) => handlers()[name]?.(payload)))).then((outcomes) => {
    const made = outcomes.flatMap((outcome) => (outcome.status === 'fulfilled' ? [outcome.value] : []));
    if (cancelled) {
      made.forEach((unlisten) => unlisten());
      return;
    }
    unlisteners = made;
    const failed = outcomes.find((outcome): outcome is PromiseRejectedResult => outcome.status === 'rejected');
    if (failed) onFailure(bridgeErrorText(failed.reason));
  });
  return {
    cancel() {
      cancelled = true;
      unlisteners?.forEach((unlisten) => unlisten());
      unlisteners = null;
    },
  };
}
