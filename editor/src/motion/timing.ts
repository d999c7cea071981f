import { clamp, roundHalfUp } from '../layout/units';
import type { MotionState } from './state';

/** A box's window cannot end before it starts: a start past the end stops at the end. */
export function setTransitionStart(motion: MotionState, box: number, value: number): void {
  motion.transitionStarts[box] = Math.min(value, motion.transitionEnds[box] ?? 1);
}

export function setTransitionEnd(motion: MotionState, box: number, value: number): void {
  motion.transitionEnds[box] = Math.max(value, motion.transitionStarts[box] ?? 0);
}

/** How a fraction is written back into its field: two decimals. */
export function formatFraction(value: number): string {
  return (roundHalfUp(value * 100) / 100).toFixed(2);
}

export function durationPercent(start: number, end: number): number {
  return Math.max(0, roundHalfUp((end - start) * 100));
}

export function windowTimesMs(start: number, end: number, durationMs: number): { startMs: number; endMs: number } {
  return { startMs: roundHalfUp(start * durationMs), endMs: roundHalfUp(end * durationMs) };
}

const FLAT_FILL = 'rgba(247, 200, 92, .3)';
const EASED_FILL =
  'linear-gradient(90deg, rgba(247, 200, 92, .08), rgba(247, 200, 92, .55), rgba(247, 200, 92, .08))';

/** The timeline window pictures a slow start and end for every curve but the linear one. */
export function timelineWindowFill(easing: string): string {
  return easing === 'linear' ? FLAT_FILL : EASED_FILL;
}

/** What is remembered when the timeline window is pressed. */
export interface WindowDragStart {
  pressedAcross: number;
  start: number;
  end: number;
}

/** The window keeps its width in hundredths and stays within the bar. */
export function dragTransitionWindow(
  drag: WindowDragStart,
  pointerAcross: number,
  barWidth: number,
): { start: number; end: number } {
  const delta = (pointerAcross - drag.pressedAcross) / barWidth;
  const width = roundHalfUp((drag.end - drag.start) * 100) / 100;
  const start = roundHalfUp(clamp(drag.start + delta, 0, 1 - width) * 100) / 100;
  const end = roundHalfUp((start + width) * 100) / 100;
  return { start, end };
}
