import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDeleteArming } from '../../src/presets/armedDelete';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function arming() {
  let armed: string | null = null;
  const deleting = createDeleteArming({ armed: () => armed, setArmed: (id) => void (armed = id) });
  return { deleting, armed: () => armed };
}

describe('the armed deletion', () => {
  it('arms on the first click and confirms on a second within 3000 ms', () => {
    const t = arming();
    expect(t.deleting.press('a')).toBe('armed');
    expect(t.armed()).toBe('a');
    vi.advanceTimersByTime(2999);
    expect(t.deleting.press('a')).toBe('confirmed');
    expect(t.armed()).toBeNull();
    // The confirmed arming leaves no timer behind that could disarm a later one.
    expect(vi.getTimerCount()).toBe(0);
  });

  it('lapses after 3000 ms, and the next click arms again', () => {
    const t = arming();
    t.deleting.press('a');
    vi.advanceTimersByTime(3000);
    expect(t.armed()).toBeNull();
    expect(t.deleting.press('a')).toBe('armed');
    expect(t.armed()).toBe('a');
  });

  it('arming another row disarms the first and starts the time anew', () => {
    const t = arming();
    t.deleting.press('a');
    vi.advanceTimersByTime(2000);
    expect(t.deleting.press('b')).toBe('armed');
    expect(t.armed()).toBe('b');
    vi.advanceTimersByTime(2000);
    // The first arming's time is up, but it no longer holds: b stays armed for its own 3000 ms.
    expect(t.armed()).toBe('b');
    expect(t.deleting.press('a')).toBe('armed');
    vi.advanceTimersByTime(3000);
    expect(t.armed()).toBeNull();
  });

  it('stops its timer when the view goes', () => {
    const t = arming();
    t.deleting.press('a');
    t.deleting.stop();
    expect(vi.getTimerCount()).toBe(0);
  });
});
