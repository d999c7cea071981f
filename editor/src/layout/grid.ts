import type { Edge, GridSettings, StageRect } from './types';
import { roundHalfUp } from './units';

export function defaultGridSettings(): GridSettings {
  return { widescreenGridSubdivisions: 16, squareGridSubdivisions: 16, squareGrid: false };
}

/** The subdivision value in use: the square grid's while it is chosen, else the 16:9 grid's. */
export function gridSubdivisionsInUse(grid: GridSettings): number {
  return grid.squareGrid ? grid.squareGridSubdivisions : grid.widescreenGridSubdivisions;
}

/** The slider's range for the grid in use: square cells come in steps of 16. */
export function subdivisionSliderRange(squareGrid: boolean): { min: number; max: number; step: number } {
  return squareGrid ? { min: 16, max: 64, step: 16 } : { min: 6, max: 64, step: 1 };
}

export function gridColumns(_grid: GridSettings, subdivisions: number): number {
  return subdivisions;
}

/** The 16:9 grid has cells of the output's shape; the square grid has square cells. */
export function gridRows(grid: GridSettings, subdivisions: number): number {
  return grid.squareGrid ? (grid.squareGridSubdivisions * 9) / 16 : subdivisions;
}

/** The grid's columns and rows for its settings. */
export function gridCounts(grid: GridSettings): { columns: number; rows: number } {
  const subdivisions = gridSubdivisionsInUse(grid);
  return { columns: gridColumns(grid, subdivisions), rows: gridRows(grid, subdivisions) };
}

export function snapToGrid(value: number, extent: number, divisions: number): number {
  const cell = extent / divisions;
  return roundHalfUp(value / cell) * cell;
}

/** Of two corrections, the one of smaller magnitude; the first edge's when they are equal. */
function smallerCorrection(first: number, second: number): number {
  return Math.abs(second) < Math.abs(first) ? second : first;
}

export function snapMove(rect: StageRect, width: number, height: number, columns: number, rows: number): StageRect {
  const right = rect.left + rect.width;
  const bottom = rect.top + rect.height;
  const across = smallerCorrection(snapToGrid(rect.left, width, columns) - rect.left, snapToGrid(right, width, columns) - right);
  const down = smallerCorrection(snapToGrid(rect.top, height, rows) - rect.top, snapToGrid(bottom, height, rows) - bottom);
  return { left: rect.left + across, top: rect.top + down, width: rect.width, height: rect.height };
}

interface EdgeCandidate {
  edge: Edge;
  value: number;
  extent: number;
  divisions: number;
}

function edgeCandidates(rect: StageRect, width: number, height: number, columns: number, rows: number): EdgeCandidate[] {
  return [
    { edge: 'left', value: rect.left, extent: width, divisions: columns },
    { edge: 'right', value: rect.left + rect.width, extent: width, divisions: columns },
    { edge: 'top', value: rect.top, extent: height, divisions: rows },
    { edge: 'bottom', value: rect.top + rect.height, extent: height, divisions: rows },
  ];
}

export function nearestSnapEdge(
  rect: StageRect,
  width: number,
  height: number,
  columns: number,
  movingEdges: ReadonlySet<Edge>,
  rows: number,
): Edge | null {
  let best: { edge: Edge; distance: number } | null = null;
  for (const c of edgeCandidates(rect, width, height, columns, rows)) {
    if (!movingEdges.has(c.edge)) continue;
    const distance = Math.abs(snapToGrid(c.value, c.extent, c.divisions) - c.value);
    if (best === null || distance < best.distance) best = { edge: c.edge, distance };
  }
  return best?.edge ?? null;
}

/** A corner keeps the rectangle's shape and its opposite corner; one of its edges lands on the grid. */
export function snapResize(rect: StageRect, width: number, height: number, columns: number, movingEdges: ReadonlySet<Edge>, rows: number): StageRect {
  const edge = nearestSnapEdge(rect, width, height, columns, movingEdges, rows);
  let L = rect.left;
  let T = rect.top;
  let R = rect.left + rect.width;
  let B = rect.top + rect.height;
  if (edge === 'left') L = snapToGrid(L, width, columns);
  if (edge === 'right') R = snapToGrid(R, width, columns);
  if (edge === 'top') T = snapToGrid(T, height, rows);
  if (edge === 'bottom') B = snapToGrid(B, height, rows);
  const aspect = rect.width / rect.height;
  const verticalMoving = movingEdges.has('top') || movingEdges.has('bottom');
  const horizontalMoving = movingEdges.has('left') || movingEdges.has('right');
  if ((edge === 'left' || edge === 'right') && verticalMoving) {
    const w = Math.max(1, R - L);
    const h = w / aspect;
    return { left: L, top: movingEdges.has('top') ? B - h : T, width: w, height: h };
  }
  if ((edge === 'top' || edge === 'bottom') && horizontalMoving) {
    const h = Math.max(1, B - T);
    const w = h * aspect;
    return { left: movingEdges.has('left') ? R - w : L, top: T, width: w, height: h };
  }
  return { left: L, top: T, width: Math.max(1, R - L), height: Math.max(1, B - T) };
}

export type HandleName = 'tl' | 'mt' | 'tr' | 'ml' | 'mr' | 'bl' | 'mb' | 'br';

const HANDLE_EDGES: Record<HandleName, readonly Edge[]> = {
  tl: ['left', 'top'],
  mt: ['top'],
  tr: ['right', 'top'],
  ml: ['left'],
  mr: ['right'],
  bl: ['left', 'bottom'],
  mb: ['bottom'],
  br: ['right', 'bottom'],
};

export function handleEdges(handle: string): Set<Edge> {
  return new Set(Object.hasOwn(HANDLE_EDGES, handle) ? HANDLE_EDGES[handle as HandleName] : []);
}

/** Grid members of a preset record as they may be stored, the older one-member form included. */
export interface PresetGridMembers {
  gridSubdivisions?: number | null;
  widescreenGridSubdivisions?: number | null;
  squareGridSubdivisions?: number | null;
  squareGrid?: boolean | null;
}

function present<T>(value: T | null | undefined): value is T {
  return value !== undefined && value !== null;
}

export function adoptGridSettings(current: GridSettings, preset: PresetGridMembers): GridSettings {
  const { gridSubdivisions, widescreenGridSubdivisions, squareGridSubdivisions, squareGrid } = preset;
  if (!present(gridSubdivisions) && !present(widescreenGridSubdivisions) && !present(squareGridSubdivisions)) {
    return { ...current };
  }
  const squareChosen = squareGrid === true;
  const widescreen = present(widescreenGridSubdivisions)
    ? widescreenGridSubdivisions
    : squareChosen
      ? current.widescreenGridSubdivisions
      : Math.max(6, present(gridSubdivisions) ? gridSubdivisions : current.widescreenGridSubdivisions);
  const square = present(squareGridSubdivisions)
    ? squareGridSubdivisions
    : squareChosen && present(gridSubdivisions)
      ? gridSubdivisions
      : current.squareGridSubdivisions;
  return {
    widescreenGridSubdivisions: widescreen,
    squareGridSubdivisions: square,
    squareGrid: present(squareGrid) ? squareGrid : false,
  };
}
