// Where a dragged row would land, from the list's geometry and the pointer; no DOM in here.
import type { RowGeometry } from './rowWindow';

/** How far the pointer travels before a press on a row becomes a drag rather than a click. */
export const DRAG_START_DISTANCE_PX = 5;

export function dragStarted(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_START_DISTANCE_PX;
}

/**
 * The gap a dragged row at `y` would land in, `y` measured from the top of the first row: 0 is above
 * the first row, `count` below the last. A row's upper half belongs to the gap above it.
 */
export function slotAt(y: number, geometry: RowGeometry): number {
  const { count, rowHeight, pitch } = geometry;
  // The rows whose middle lies above y.
  const above = Math.ceil((y - rowHeight / 2) / pitch);
  return Math.min(count, Math.max(0, above));
}

/** The dragged row's place among the rows once dropped into `slot`; its own two gaps leave it where it is. */
export function dropIndex(fromIndex: number, slot: number): number {
  return slot > fromIndex ? slot - 1 : slot;
}

/** How near the edge of the scrolled area a dragged row has to be for the area to scroll. */
export const EDGE_SCROLL_ZONE_PX = 36;
/** The most a drag scrolls in one frame, with the pointer at the edge or beyond it. */
export const EDGE_SCROLL_MOST_PX = 14;

/**
 * Pixels to scroll for a drag at `y` in an area seen from `top` to `bottom`: negative upwards, 0 away
 * from both edges, faster the deeper into the edge's zone. A small area gets smaller zones, so its
 * middle still scrolls nothing.
 */
export function edgeScrollStep(y: number, top: number, bottom: number): number {
  const zone = Math.min(EDGE_SCROLL_ZONE_PX, (bottom - top) / 4);
  if (zone <= 0) return 0;
  const depth = (into: number) => Math.ceil(EDGE_SCROLL_MOST_PX * Math.min(1, into / zone));
  if (y < top + zone) return -depth(top + zone - y);
  if (y > bottom - zone) return depth(y - (bottom - zone));
  return 0;
}
