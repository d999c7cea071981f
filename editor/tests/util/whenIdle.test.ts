import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterFirstFrameWhenIdle } from '../../src/util/whenIdle';

afterEach(() => vi.unstubAllGlobals());

/** Whether `promise` has settled once every pending microtask has run. */
async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

describe('waiting for an idle moment after the first frame', () => {
  it('waits for the idle moment the browser tells, bounded so a busy page still gets there', async () => {
    const asked: { callback: () => void; timeout?: number }[] = [];
    vi.stubGlobal('requestIdleCallback', (callback: () => void, options?: { timeout?: number }) => {
      asked.push({ callback, timeout: options?.timeout });
      return asked.length;
    });
    const waiting = afterFirstFrameWhenIdle();
    expect(await settled(waiting)).toBe(false);
    expect(asked).toHaveLength(1);
    expect(asked[0]!.timeout).toBeGreaterThan(0);
    asked[0]!.callback();
    expect(await settled(waiting)).toBe(true);
  });

  it('settles right after the first frame where idle moments are not told', async () => {
    expect(await settled(afterFirstFrameWhenIdle())).toBe(true);
  });
});
