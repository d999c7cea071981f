import type { Edge, StageRect } from '../types';
import { nearestSnapEdge, snapToGrid } from '../grid';
import { EDIT_STAGE } from '../units';

/** Within this distance an edge counts as lying on a grid line. */
const ON_LINE = 0.001;

export interface GuidePositions {
  xs: number[];
  ys: number[];
}

function onGrid(value: number, extent: number, divisions: number): boolean {
  return Math.abs(snapToGrid(value, extent, divisions) - value) <= ON_LINE;
}

/** Guides for a body drag: at every edge of the rectangle that lies on a grid line. */
export function moveGuides(rect: StageRect, columns: number, rows: number): GuidePositions {
  const { width: W, height: H } = EDIT_STAGE;
  const xs = [rect.left, rect.left + rect.width].filter((x) => onGrid(x, W, columns));
  const ys = [rect.top, rect.top + rect.height].filter((y) => onGrid(y, H, rows));
  return { xs, ys };
}

/**
 * Guides while a corner resize runs: the moving edge nearest the grid shows where it would snap to;
 * an edge that does not move shows a guide when it already lies on the grid.
 */
export function resizeGuides(rect: StageRect, movingEdges: ReadonlySet<Edge>, columns: number, rows: number): GuidePositions {
  const { width: W, height: H } = EDIT_STAGE;
  const nearest = nearestSnapEdge(rect, W, H, columns, movingEdges, rows);
  const edges: { edge: Edge; value: number; extent: number; divisions: number; axis: 'xs' | 'ys' }[] = [
    { edge: 'left', value: rect.left, extent: W, divisions: columns, axis: 'xs' },
    { edge: 'right', value: rect.left + rect.width, extent: W, divisions: columns, axis: 'xs' },
    { edge: 'top', value: rect.top, extent: H, divisions: rows, axis: 'ys' },
    { edge: 'bottom', value: rect.top + rect.height, extent: H, divisions: rows, axis: 'ys' },
  ];
  const guides: GuidePositions = { xs: [], ys: [] };
  for (const e of edges) {
    if (e.edge === nearest) guides[e.axis].push(snapToGrid(e.value, e.extent, e.divisions));
    else if (!movingEdges.has(e.edge) && onGrid(e.value, e.extent, e.divisions)) guides[e.axis].push(e.value);
  }
  return guides;
}

/** The positions of the grid lines; the stage's own edges carry none. */
export function gridLinePositions(columns: number, rows: number): GuidePositions {
  const { width: W, height: H } = EDIT_STAGE;
  const xs: number[] = [];
  const ys: number[] = [];
  for (let k = 1; k <= Math.floor(columns - 1); k += 1) xs.push((k * W) / columns);
  for (let k = 1; k <= Math.floor(rows - 1); k += 1) ys.push((k * H) / rows);
  return { xs, ys };
}
