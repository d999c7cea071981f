import type { StageRect } from '../types';
import { rectContains } from './outline';

/** A press that moves less than this far is a click, not a drag. */
export const DRAG_THRESHOLD = 4;
/** Presses this close to a handle point count as presses on the handle. */
export const HANDLE_REACH = 18;

export interface DrawnBox {
  index: number;
  enabled: boolean;
  rect: StageRect;
}

/** The enabled boxes under the point, lowest number first. */
export function hitIdsAt(boxes: readonly DrawnBox[], x: number, y: number): number[] {
  return boxes
    .filter((box) => box.enabled && rectContains(box.rect, x, y))
    .map((box) => box.index)
    .sort((a, b) => a - b);
}

export function cycleKeyOf(hitIds: readonly number[]): string {
  return hitIds.join(',');
}

/**
 * Repeated clicks on one spot walk through the boxes stacked there; a click on a new spot starts
 * with the lowest-numbered box under the pointer.
 */
export function clickSelection(
  hitIds: readonly number[],
  cycleKey: string | null,
  selectedBox: number | null,
): { select: number; cycleKey: string } | null {
  const first = hitIds[0];
  if (first === undefined) return null;
  const key = cycleKeyOf(hitIds);
  let select = first;
  if (key === cycleKey && selectedBox !== null) {
    select = hitIds.find((id) => id > selectedBox) ?? first;
  }
  return { select, cycleKey: key };
}

export function distance(ax: number, ay: number, bx: number, by: number): number {
  return Math.hypot(ax - bx, ay - by);
}

export function dragHasBegun(pressX: number, pressY: number, x: number, y: number): boolean {
  return distance(pressX, pressY, x, y) >= DRAG_THRESHOLD;
}

/** The corners and edge middles of a drawn rectangle. */
export function handlePoints(rect: StageRect): { x: number; y: number }[] {
  const xs = [rect.left, rect.left + rect.width / 2, rect.left + rect.width];
  const ys = [rect.top, rect.top + rect.height / 2, rect.top + rect.height];
  const points: { x: number; y: number }[] = [];
  ys.forEach((y, row) =>
    xs.forEach((x, column) => {
      if (row !== 1 || column !== 1) points.push({ x, y });
    }),
  );
  return points;
}

export function nearAHandle(rect: StageRect, x: number, y: number): boolean {
  return handlePoints(rect).some((point) => distance(point.x, point.y, x, y) <= HANDLE_REACH);
}
