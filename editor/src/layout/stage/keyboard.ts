import type { GridSettings, StageRect } from '../types';
import { gridColumns, gridRows, gridSubdivisionsInUse, snapToGrid } from '../grid';
import { EDIT_STAGE } from '../units';

export type KeyDecision = { kind: 'undo' } | { kind: 'redo' } | { kind: 'move'; dx: number; dy: number } | { kind: 'ignore' };

/** What the stage needs to know of a key press and of where it was aimed. */
export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  /** Tag name of the event's target in upper case, as the DOM gives it. */
  targetTag: string | null;
  targetEditable: boolean;
  /** The target's ARIA role: an element acting as a button keeps its keys as a button does. */
  targetRole: string | null;
}

const FORM_TAGS = new Set(['INPUT', 'SELECT', 'TEXTAREA', 'BUTTON']);

const ARROWS: Record<string, { dx: number; dy: number }> = {
  ArrowLeft: { dx: -1, dy: 0 },
  ArrowRight: { dx: 1, dy: 0 },
  ArrowUp: { dx: 0, dy: -1 },
  ArrowDown: { dx: 0, dy: 1 },
};

/** Keys typed into a field or aimed at a button belong to that control, never to the stage. */
export function decideKey(press: KeyPress, context: { stageExists: boolean; boxSelected: boolean }): KeyDecision {
  if (!context.stageExists || !context.boxSelected) return { kind: 'ignore' };
  if (press.targetEditable || (press.targetTag !== null && FORM_TAGS.has(press.targetTag))) return { kind: 'ignore' };
  if (press.targetRole === 'button') return { kind: 'ignore' };
  if ((press.metaKey || press.ctrlKey) && press.key.toLowerCase() === 'z') {
    return press.shiftKey ? { kind: 'redo' } : { kind: 'undo' };
  }
  // Alt with an arrow steps through the library (and, with Shift, reorders it): never a nudge.
  if (press.altKey) return { kind: 'ignore' };
  const arrow = ARROWS[press.key];
  return arrow ? { kind: 'move', ...arrow } : { kind: 'ignore' };
}

/**
 * With snapping, a key press moves one grid cell and also puts the other axis's edge on the grid;
 * without, one stage pixel.
 */
export function nudgedRect(rect: StageRect, dx: number, dy: number, snapEnabled: boolean, grid: GridSettings): StageRect {
  if (!snapEnabled) return { ...rect, left: rect.left + dx, top: rect.top + dy };
  const subdivisions = gridSubdivisionsInUse(grid);
  const columns = gridColumns(grid, subdivisions);
  const rows = gridRows(grid, subdivisions);
  const { width, height } = EDIT_STAGE;
  return {
    ...rect,
    left: snapToGrid(rect.left, width, columns) + (dx * width) / columns,
    top: snapToGrid(rect.top, height, rows) + (dy * height) / rows,
  };
}
