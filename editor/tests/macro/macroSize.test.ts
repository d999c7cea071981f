import { describe, expect, it } from 'vitest';
import { lowerRateFor, macroSizeOf, rateNote, sizeText, sizeWarning, type MacroSize } from '../../src/macro/macroSize';

const headers = {
  'orvanta-macro-animation-rate': '25',
  'orvanta-macro-sleep-frames': '2',
  'orvanta-macro-frames': '13',
  'orvanta-macro-ops': '120',
  'orvanta-macro-ops-warning': '171',
  'orvanta-macro-ops-limit': '10000',
};

const size = (change: Partial<MacroSize> = {}): MacroSize => ({
  animationRate: 25,
  sleepFrames: 2,
  frames: 13,
  ops: 120,
  opsWarning: 171,
  opsLimit: 10000,
  ...change,
});

describe("reading the service's headers", () => {
  it('reads every count', () => {
    expect(macroSizeOf(headers)).toEqual({ ok: true, value: size() });
  });

  it.each([
    ['missing', { 'orvanta-macro-ops': undefined }, 'did not say orvanta-macro-ops'],
    ['empty', { 'orvanta-macro-frames': ' ' }, 'did not say orvanta-macro-frames'],
    ['not a number', { 'orvanta-macro-sleep-frames': 'two' }, 'said orvanta-macro-sleep-frames "two"'],
    ['negative', { 'orvanta-macro-ops-limit': '-1' }, 'said orvanta-macro-ops-limit "-1"'],
  ])('fails naming a header that is %s', (_label, change, says) => {
    const read = macroSizeOf({ ...headers, ...change } as Record<string, string>);
    expect(read.ok).toBe(false);
    if (!read.ok) expect(read.error).toContain(says);
  });
});

describe('the words about the size', () => {
  it.each([
    ['one wait per frame', size({ sleepFrames: 1, animationRate: 30, frames: 1, ops: 41 }), '1 frame, 41 steps at 30 frames a second'],
    ['several switcher frames per frame', size(), '13 frames, 120 steps at 25 frames a second (each waits 2 switcher frames)'],
  ])('%s', (_label, value, text) => {
    expect(sizeText(value)).toBe(text);
  });

  it.each([
    ['the asked rate was used', 25, null],
    ['the show rate, not known', null, null],
    ['a rate that does not divide the switcher’s', 30, "30 frames a second does not divide the switcher's 50; the macro moves at 25."],
  ])('a note when %s', (_label, asked, note) => {
    expect(rateNote(size(), asked)).toBe(note);
  });
});

describe('a macro larger than any known to play', () => {
  it.each([
    // rate, sleep (switcher = rate × sleep), ops, warning → the lower rate offered
    ['under the warning: nothing', 30, 1, 171, 171, null],
    ['twice the warning at 30 on a 30 switcher: 15', 30, 1, 342, 171, 15],
    ['twice the warning at 25 on a 50 switcher: 10, the next divisor of 50 below 12', 25, 2, 342, 171, 10],
    ['far above at 60 on a 60 switcher: 6', 60, 1, 1600, 171, 6],
    ['just above: the next rate below that divides the switcher’s', 30, 1, 172, 171, 15],
    ['at one frame a second there is nothing lower', 1, 50, 500, 171, null],
    ['a prime switcher rate has only 1 below it', 7, 1, 400, 171, 1],
  ])('%s', (_label, animationRate, sleepFrames, ops, opsWarning, lower) => {
    expect(lowerRateFor(size({ animationRate, sleepFrames, ops, opsWarning }))).toBe(lower);
  });

  it('warns naming the count and the bound, and offers the lower rate when there is one', () => {
    expect(sizeWarning(size({ ops: 171 }))).toBeNull();
    const warning = sizeWarning(size({ animationRate: 30, sleepFrames: 1, ops: 342 }));
    expect(warning?.lowerRate).toBe(15);
    expect(warning?.text).toContain('342 steps, more than the 171');
    expect(warning?.text).toContain('At 15 frames a second it would be smaller.');
    const lowest = sizeWarning(size({ animationRate: 1, sleepFrames: 30, ops: 400 }));
    expect(lowest?.lowerRate).toBeNull();
    expect(lowest?.text).not.toContain('would be smaller');
  });
});
