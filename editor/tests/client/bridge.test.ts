import { describe, expect, it } from 'vitest';
import { bridgeErrorText, isInsideShell, shellBridge, type OrvantaBridge } from '../../src/client/bridge';

describe('bridge detection', () => {
  it('is inside the Shell exactly when __ORVANTA__ exists', () => {
    const bridge = { invoke: async () => null } as unknown as OrvantaBridge;
    expect(isInsideShell({})).toBe(false);
    expect(shellBridge({})).toBeUndefined();
    expect(isInsideShell({ __ORVANTA__: bridge })).toBe(true);
    expect(shellBridge({ __ORVANTA__: bridge })).toBe(bridge);
  });

  it.each([
    ['Service did not start', 'Service did not start'],
    [new Error('boom'), 'boom'],
    [42, '42'],
  ])('turns the rejection %s into text', (reason, text) => {
    expect(bridgeErrorText(reason)).toBe(text);
  });
});
