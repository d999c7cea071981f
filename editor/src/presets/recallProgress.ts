import type { MotionRecord } from '../motion/record';
import { clamp } from '../util/clamp';

/**
 * How long the service plays a recall's move: the transition, or longer when a box's own window
 * ends after it, as the service's plan lasts until its last box has arrived.
 */
export function recallDurationMs(motion: MotionRecord): number {
  const ends = (Array.isArray(motion.boxes) ? motion.boxes : []).map((box) => box.delayMs + box.durationMs);
  return Math.max(0, motion.masterDurationMs, ...ends.filter(Number.isFinite));
}

/** Percent of the move played `now` (same clock as `startedAt`); a move without length is done at once. */
export function recallProgressPercent(run: { startedAt: number; durationMs: number }, now: number): number {
  if (!(run.durationMs > 0)) return 100;
  return Math.round(clamp((now - run.startedAt) / run.durationMs, 0, 1) * 100);
}
