// Whether the dialog's two actions can run now, and if not, the reason shown beside them.

export interface ActionOffer {
  enabled: boolean;
  /** Why it is disabled; null when it is enabled or nothing needs saying (an action under way). */
  reason: string | null;
}

export interface MacroActionFacts {
  serviceDown: boolean;
  /** A real or mock switcher is connected and no connect is under way. */
  switcherReady: boolean;
  busy: boolean;
  /** What keeps the choices from being sent, if anything. */
  problem: string | null;
}

export const SERVICE_DOWN_REASON = 'The background service is not running; macros are available again once Orvanta has restarted it.';
export const NO_SWITCHER_REASON = 'Connect a switcher to store the macro in it.';

export function macroActionOffers(facts: MacroActionFacts): { save: ActionOffer; store: ActionOffer } {
  const common: ActionOffer | null = facts.serviceDown
    ? { enabled: false, reason: SERVICE_DOWN_REASON }
    : facts.busy
      ? { enabled: false, reason: null }
      : facts.problem !== null
        ? { enabled: false, reason: facts.problem }
        : null;
  const save = common ?? { enabled: true, reason: null };
  const store = common ?? (facts.switcherReady ? { enabled: true, reason: null } : { enabled: false, reason: NO_SWITCHER_REASON });
  return { save, store };
}
