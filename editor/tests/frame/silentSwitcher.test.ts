import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFrameStore } from '../../src/state/frameState';
import { SILENT_SWITCHER_AFTER_MS, silentSwitcherHint, watchSilentSwitcher } from '../../src/frame/silentSwitcher';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const connecting = { mode: 'connected', connection: 'connecting' };
const answered = { mode: 'connected', connection: 'connected', connectedHost: '127.0.0.9' };

function setup() {
  const frame = createFrameStore();
  const stop = watchSilentSwitcher(frame);
  const connectTo = (host: string) =>
    frame.update((s) => {
      s.connectHost = host;
      s.currentStatus = connecting;
    });
  return { frame, stop, connectTo, hint: () => frame.getState().silentSwitcherHost };
}

describe('the hint for a switcher that does not answer', () => {
  it('shows after the whole wait with the address, and goes when the switcher answers', async () => {
    const t = setup();
    t.connectTo('127.0.0.9');
    await vi.advanceTimersByTimeAsync(SILENT_SWITCHER_AFTER_MS - 1);
    expect(t.hint()).toBeNull();
    // A poll that reads the same status again does not start the wait afresh.
    t.frame.update((s) => void (s.currentStatus = { ...connecting }));
    await vi.advanceTimersByTimeAsync(1);
    expect(t.hint()).toBe('127.0.0.9');
    expect(silentSwitcherHint(t.hint()!)).toBe(
      'No answer from the switcher at 127.0.0.9. Check that it is switched on, that the address is right and that this computer is on the same network. Orvanta keeps trying.',
    );
    t.frame.update((s) => void (s.currentStatus = answered));
    expect(t.hint()).toBeNull();
    t.stop();
  });

  it.each([
    ['the switcher answers in time', answered],
    ['the service goes away', null],
    ['the mock is chosen', { mode: 'mock', connection: 'connected' }],
  ])('never shows when %s', async (_name, next) => {
    const t = setup();
    t.connectTo('10.1.2.3');
    await vi.advanceTimersByTimeAsync(SILENT_SWITCHER_AFTER_MS / 2);
    t.frame.update((s) => void (s.currentStatus = next));
    await vi.advanceTimersByTimeAsync(SILENT_SWITCHER_AFTER_MS * 2);
    expect(t.hint()).toBeNull();
    t.stop();
  });

  it('counts a connect request still waiting for the service, and falls back to the typed address', async () => {
    const t = setup();
    t.frame.update((s) => {
      s.atemHostField = '192.168.7.7';
      s.connectUnderWay = true;
    });
    await vi.advanceTimersByTimeAsync(SILENT_SWITCHER_AFTER_MS);
    expect(t.hint()).toBe('192.168.7.7');
    expect(silentSwitcherHint('')).toMatch(/^No answer from the switcher\. /);
    t.stop();
  });

  it('leaves no timer behind once stopped', async () => {
    const t = setup();
    t.connectTo('127.0.0.9');
    t.stop();
    await vi.advanceTimersByTimeAsync(SILENT_SWITCHER_AFTER_MS * 2);
    expect(t.hint()).toBeNull();
  });
});
