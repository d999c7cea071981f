import { describe, expect, it } from 'vitest';
import { defaultPose, type BoxPose } from '../../src/layout';
import {
  defaultMotionState,
  dragTransitionWindow,
  durationPercent,
  easeProgress,
  formatFraction,
  nudgeTransitionWindow,
  offStagePose,
  setTransitionEnd,
  setTransitionStart,
  timelineWindowFill,
  timelineWindowPlace,
  windowTimesMs,
} from '../../src/motion';

describe('easeProgress', () => {
  it.each(['ease-in-out-quadratic', 'ease-in-out-cubic', 'ease-in-out-quartic', 'ease-in-out-quintic', 'linear'])(
    '%s runs from 0 through 0.5 to 1, symmetrically',
    (easing) => {
      expect(easeProgress(0, easing)).toBe(0);
      expect(easeProgress(0.5, easing)).toBeCloseTo(0.5, 12);
      expect(easeProgress(1, easing)).toBe(1);
      for (const p of [0.1, 0.3, 0.45]) expect(easeProgress(1 - p, easing)).toBeCloseTo(1 - easeProgress(p, easing), 12);
    },
  );
});

describe('offStagePose', () => {
  function pose(x: number, y: number, size: number, left = 0): BoxPose {
    return { ...defaultPose(), enabled: true, source: 2, x, y, size, crop: { top: 0, right: 0, bottom: 0, left } };
  }

  it('leaves the given pose untouched', () => {
    const start = pose(10, 10, 400);
    const result = offStagePose(start, 'left', true);
    result.crop.left = 99;
    expect(start).toEqual(pose(10, 10, 400));
  });

  it('does not round', () => {
    expect(offStagePose(pose(0, 0, 333), 'right', false).x).toBeCloseTo(1600 * 1.333, 9);
  });
});

describe('the box window', () => {
  it.each([
    ['a start above the end stops at the end', 'start', 0.9, 0.2, 0.5, 0.5, 0.5],
    ['a start below the end is taken', 'start', 0.1, 0.2, 0.5, 0.1, 0.5],
    ['an end below the start stops at the start', 'end', 0.1, 0.2, 0.5, 0.2, 0.2],
    ['an end above the start is taken', 'end', 0.8, 0.2, 0.5, 0.2, 0.8],
  ] as const)('%s', (_name, which, value, start, end, newStart, newEnd) => {
    const motion = defaultMotionState();
    motion.transitionStarts[2] = start;
    motion.transitionEnds[2] = end;
    if (which === 'start') setTransitionStart(motion, 2, value);
    else setTransitionEnd(motion, 2, value);
    expect([motion.transitionStarts[2], motion.transitionEnds[2]]).toEqual([newStart, newEnd]);
  });

  it('reads 50 percent and 500 to 1500 ms for 0.25 to 0.75 of 2000 ms', () => {
    expect(durationPercent(0.25, 0.75)).toBe(50);
    expect(windowTimesMs(0.25, 0.75, 2000)).toEqual({ startMs: 500, endMs: 1500 });
  });

  it.each([
    [0.5, 0.5, 0],
    [0.6, 0.4, 0],
    [0, 1, 100],
    [0.125, 0.5, 38],
  ])('from %f to %f reads %i percent', (start, end, percent) => {
    expect(durationPercent(start, end)).toBe(percent);
  });

  it.each([
    [0.5, '0.50'],
    [0.125, '0.13'],
    [1, '1.00'],
    [0.333333, '0.33'],
  ])('writes %f back as %s', (value, text) => {
    expect(formatFraction(value)).toBe(text);
  });

  it.each([
    ['a third of the bar to the right', 0.2, 0.5, 100, 200, 300, 0.53, 0.83],
    ['far right stops at the end', 0.2, 0.5, 100, 5000, 300, 0.7, 1],
    ['far left stops at the start', 0.2, 0.5, 100, -5000, 300, 0, 0.3],
    ['no movement', 0.2, 0.5, 100, 100, 300, 0.2, 0.5],
    // Windows read from hand-edited records that reach past the bar: the drag starts from them
    // brought within the bar, so nothing wider than the bar or before its start comes out.
    ['a window reaching past the end, not moved', 0.5, 1.5, 100, 100, 300, 0.5, 1],
    ['a window reaching past the end, far left', 0.5, 1.5, 100, -5000, 300, 0, 0.5],
    ['a window wider than the bar', -0.2, 1.3, 100, 130, 300, 0, 1],
    ['a window wider than the bar, far right', -0.5, 2, 100, 5000, 300, 0, 1],
    ['a window wholly past the end', 1.2, 1.6, 100, 100, 300, 1, 1],
    ['a window whose end lies before its start', 0.6, 0.4, 100, 130, 300, 0.7, 0.7],
  ])('dragging %s', (_name, start, end, pressed, pointer, bar, newStart, newEnd) => {
    const moved = dragTransitionWindow({ pressedAcross: pressed, start, end }, pointer, bar);
    expect(moved).toEqual({ start: newStart, end: newEnd });
    expect(moved.start).toBeGreaterThanOrEqual(0);
    expect(moved.end).toBeLessThanOrEqual(1);
  });

  it.each([
    ['right', 0.2, 0.5, 0.01, 0.21, 0.51],
    ['left', 0.2, 0.5, -0.01, 0.19, 0.49],
    ['right at the end', 0.7, 1, 0.01, 0.7, 1],
    ['left at the start', 0, 0.3, -0.01, 0, 0.3],
  ])('a key moves the window %s by a hundredth', (_name, start, end, delta, newStart, newEnd) => {
    expect(nudgeTransitionWindow(start, end, delta)).toEqual({ start: newStart, end: newEnd });
  });

  it.each([
    ['within the bar', 0.2, 0.5, 20, 30],
    ['reaching past the end', 0.5, 1.5, 50, 50],
    ['reaching before the start', -0.25, 0.5, 0, 50],
    ['ending before it starts', 0.6, 0.4, 60, 0],
  ])('places a window %s on the bar', (_name, start, end, left, width) => {
    const place = timelineWindowPlace(start, end);
    expect(place.left).toBeCloseTo(left, 9);
    expect(place.width).toBeCloseTo(width, 9);
  });

  it('fills the window flat only for the linear curve', () => {
    expect(timelineWindowFill('linear')).toBe('rgba(247, 200, 92, .3)');
    expect(timelineWindowFill('ease-in-out-cubic')).toBe(
      'linear-gradient(90deg, rgba(247, 200, 92, .08), rgba(247, 200, 92, .55), rgba(247, 200, 92, .08))',
    );
  });
});
