import { clamp } from '../util/clamp';

/** Pixels of vertical pointer travel per step. */
export const PIXELS_PER_STEP = 5;

/** A step setting of "any", missing, or not a positive number counts as 1. */
export function stepOf(stepAttribute: string | null): number {
  const step = stepAttribute === null ? NaN : Number(stepAttribute);
  return Number.isFinite(step) && step > 0 ? step : 1;
}

/** Digits after the point in the step setting's text. */
export function precisionOf(stepAttribute: string | null): number {
  if (stepAttribute === null) return 0;
  const point = stepAttribute.indexOf('.');
  return point < 0 ? 0 : stepAttribute.length - point - 1;
}

/** Whole steps travelled: upwards is positive, each 5 pixels one step, towards zero. */
export function stepsTravelled(pressedY: number, currentY: number): number {
  return Math.trunc((pressedY - currentY) / PIXELS_PER_STEP) + 0;
}

export interface DragStart {
  value: number;
  step: number;
  precision: number;
  min: number | null;
  max: number | null;
}

export function draggedValueText(start: DragStart, steps: number): string {
  let value = start.value + steps * start.step;
  value = clamp(value, start.min ?? -Infinity, start.max ?? Infinity);
  return value.toFixed(start.precision);
}
