import { describe, expect, it } from 'vitest';
import { macroActionOffers, NO_SWITCHER_REASON, SERVICE_DOWN_REASON, type MacroActionFacts } from '../../src/macro/macroActions';

const ready: MacroActionFacts = { serviceDown: false, switcherReady: true, busy: false, problem: null };
const on = { enabled: true, reason: null };

describe("the dialog's two actions", () => {
  it.each([
    ['everything ready', {}, on, on],
    ['no switcher: the file still, the store not', { switcherReady: false }, on, { enabled: false, reason: NO_SWITCHER_REASON }],
    [
      'the service down',
      { switcherReady: false, serviceDown: true },
      { enabled: false, reason: SERVICE_DOWN_REASON },
      { enabled: false, reason: SERVICE_DOWN_REASON },
    ],
    ['an action under way', { busy: true }, { enabled: false, reason: null }, { enabled: false, reason: null }],
    [
      'a bad choice',
      { problem: 'The macro needs a name.' },
      { enabled: false, reason: 'The macro needs a name.' },
      { enabled: false, reason: 'The macro needs a name.' },
    ],
  ])('%s', (_label, change, save, store) => {
    expect(macroActionOffers({ ...ready, ...change })).toEqual({ save, store });
  });
});
