// Which rows of a long list of rows of one height are drawn: those in view and a few on either side,
// from the list's scroll offset and the height it shows. No DOM in here.

/** The list as it is laid out: every row is `rowHeight` tall and the next starts `pitch` below it. */
export interface RowGeometry {
  count: number;
  rowHeight: number;
  pitch: number;
}

/** Rows `start` up to but not including `end`. */
export interface RowRange {
  start: number;
  end: number;
}

/** Rows drawn beyond each edge of the view, so a scroll of a few rows shows rows already laid out. */
export const OVERSCAN_ROWS = 6;

/** The height of the whole list: no gap after the last row. */
export function listHeight({ count, rowHeight, pitch }: RowGeometry): number {
  return count === 0 ? 0 : (count - 1) * pitch + rowHeight;
}

/** Where the list can be scrolled to: a list shorter than its view does not scroll at all. */
export function clampScroll(scrollTop: number, viewportHeight: number, geometry: RowGeometry): number {
  return Math.min(Math.max(0, scrollTop), Math.max(0, listHeight(geometry) - viewportHeight));
}

/** The rows any part of which is in view at `scrollTop`, and `overscan` more on either side. */
export function rowRange(scrollTop: number, viewportHeight: number, geometry: RowGeometry, overscan = OVERSCAN_ROWS): RowRange {
  const { count, pitch } = geometry;
  if (count === 0) return { start: 0, end: 0 };
  const top = clampScroll(scrollTop, viewportHeight, geometry);
  const first = Math.min(count - 1, Math.floor(top / pitch));
  const last = Math.max(first + 1, Math.ceil((top + Math.max(0, viewportHeight)) / pitch));
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + overscan) };
}

/** The least scroll that shows row `index` whole: the offset as it is when the row is already in view. */
export function scrollToShow(index: number, scrollTop: number, viewportHeight: number, geometry: RowGeometry): number {
  const top = index * geometry.pitch;
  const bottom = top + geometry.rowHeight;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewportHeight) return clampScroll(bottom - viewportHeight, viewportHeight, geometry);
  return scrollTop;
}

/** How many rows Page Up and Page Down step over: the rows a view shows whole, one at least. */
export function rowsPerPage(viewportHeight: number, geometry: RowGeometry): number {
  return Math.max(1, Math.floor((viewportHeight - geometry.rowHeight) / geometry.pitch) + 1);
}

/**
 * The rows in the document, in their order: those of `range`, and beside them the rows at `kept`
 * that must stay wherever the list is scrolled (-1 for none).
 */
export function drawnRows(range: RowRange, kept: readonly number[]): number[] {
  const outside = kept.filter((index) => index >= 0 && (index < range.start || index >= range.end));
  const indices = new Set<number>(outside);
  for (let index = range.start; index < range.end; index += 1) indices.add(index);
  return [...indices].sort((a, b) => a - b);
}
