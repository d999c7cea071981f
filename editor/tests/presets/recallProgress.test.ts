import { describe, expect, it } from 'vitest';
import { motionRecord } from '../support/motionFixture.mjs';
import { boxRecordFromPose, defaultPoses } from '../../src/layout/records';
import { recallDurationMs, recallProgressPercent } from '../../src/presets/recallProgress';

const lives = defaultPoses().map(boxRecordFromPose);

describe('how long a recall plays', () => {
  it.each([
    ['the transition alone', { ...motionRecord(lives, { delayMs: 0, durationMs: 800 }), masterDurationMs: 1000 }, 1000],
    [
      'a box whose window ends after the transition',
      { masterDurationMs: 1000, boxes: motionRecord(lives, { delayMs: 400, durationMs: 900 }).boxes },
      1300,
    ],
    ['no boxes', { masterDurationMs: 750, boxes: [] }, 750],
    ['nothing to play', { masterDurationMs: 0, boxes: [] }, 0],
  ])('%s', (_name, motion, duration) => {
    expect(recallDurationMs(motion)).toBe(duration);
  });
});

describe('how far a recall has come', () => {
  const run = { startedAt: 1000, durationMs: 2000 };
  it.each([
    ['before it starts', 900, 0],
    ['at its start', 1000, 0],
    ['a quarter in', 1500, 25],
    ['rounded to a whole percent', 1011, 1],
    ['at its end', 3000, 100],
    ['after its end, while the answer is on its way', 4500, 100],
  ])('%s', (_name, now, percent) => {
    expect(recallProgressPercent(run, now)).toBe(percent);
  });

  it('a move without length is done at once', () => {
    expect(recallProgressPercent({ startedAt: 1000, durationMs: 0 }, 1000)).toBe(100);
  });
});
