import { roundHalfUp } from '../layout/units';
import { clamp } from '../util/clamp';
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

/**
 * A box's window in whole milliseconds, as the motion record carries it to the service. The preview
 * plays these same numbers: worked out again from the fractions, a window read from a record comes
 * back a hair off its milliseconds, enough to flip a rounding half or the side of a cut.
 */
export function boxWindowMs(motion: MotionState, box: number): { delayMs: number; durationMs: number } {
  const duration = motion.transitionDurationMs;
  const start = motion.transitionStarts[box] ?? 0;
  const end = motion.transitionEnds[box] ?? 1;
  return { delayMs: roundHalfUp(duration * start), durationMs: roundHalfUp(duration * Math.max(0, end - start)) };
}

export function windowTimesMs(start: number, end: number, durationMs: number): { startMs: number; endMs: number } {
  return { startMs: roundHalfUp(start * durationMs), endMs: roundHalfUp(end * durationMs) };
}

const FLAT_FILL = 'rgba(247, 200, 92, .3)';
const EASED_FILL = 'linear-gradient(90deg, rgba(247, 200, 92, .08), rgba(247, 200, 92, .55), rgba(247, 200, 92, .08))';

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

function withinBar(fraction: number): number {
  return clamp(fraction, 0, 1);
}

/**
 * The window keeps its width in hundredths and stays within the bar. It starts from the remembered
 * values brought within the bar: a hand-edited window reaching past it would otherwise come out
 * wider than the bar with a negative start, which the service refuses.
 */
export function dragTransitionWindow(drag: WindowDragStart, pointerAcross: number, barWidth: number): { start: number; end: number } {
  const from = withinBar(drag.start);
  const to = withinBar(drag.end);
  const delta = (pointerAcross - drag.pressedAcross) / barWidth;
  const width = Math.max(0, roundHalfUp((to - from) * 100) / 100);
  const start = roundHalfUp(clamp(from + delta, 0, 1 - width) * 100) / 100;
  const end = roundHalfUp((start + width) * 100) / 100;
  return { start, end };
}

/** A key press on the window moves it by one hundredth, by the same rule as a drag. */
export const WINDOW_KEY_STEP = 0.01;

export function nudgeTransitionWindow(start: number, end: number, delta: number): { start: number; end: number } {
  return dragTransitionWindow({ pressedAcross: 0, start, end }, delta, 1);
}

/** Where the window sits on the bar, in percent of its width; a window reaching past the bar is clipped to it. */
export function timelineWindowPlace(start: number, end: number): { left: number; width: number } {
  const from = withinBar(start);
  return { left: from * 100, width: Math.max(0, withinBar(end) - from) * 100 };
}

/** The readout beside "Duration:". */
export function durationPercentText(start: number, end: number): string {
  return `${durationPercent(start, end)}%`;
}

/** The times row under the timeline: the bar's start, the box's window, the whole move. */
export function windowTimesRow(start: number, end: number, durationMs: number): { origin: string; window: string; whole: string } {
  const { startMs, endMs } = windowTimesMs(start, end, durationMs);
  return { origin: '0 ms', window: `Start: ${startMs} ms \u00b7 End: ${endMs} ms`, whole: `${durationMs} ms` };
}
