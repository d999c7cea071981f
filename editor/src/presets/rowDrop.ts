// Where a dragged row would land, from the rows' places on screen; no DOM in here.

/** How far the pointer travels before a press on a row becomes a drag rather than a click. */
export const DRAG_START_DISTANCE_PX = 5;

export function dragStarted(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_START_DISTANCE_PX;
}

/**
 * The gap the pointer is in: 0 is above the first row, `middles.length` below the last. A row's
 * upper half belongs to the gap above it.
 */
export function dropSlot(middles: readonly number[], y: number): number {
  let slot = 0;
  while (slot < middles.length && y > middles[slot]!) slot += 1;
  return slot;
}

/** The dragged row's place among the rows once dropped into `slot`; its own two gaps leave it where it is. */
export function dropIndex(fromIndex: number, slot: number): number {
  return slot > fromIndex ? slot - 1 : slot;
}
