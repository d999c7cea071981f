import type { BoxGeometry, CropAspect, Edge, GridSettings } from '../types';
import { boxToStageRect } from '../geometry';
import { applyCropAspectLock, lockedRatio, naturalCropAspect } from '../cropAspect';
import { gridColumns, gridRows, gridSubdivisionsInUse, snapToGrid } from '../grid';
import { CROP_HORIZONTAL_FULL, CROP_VERTICAL_FULL, EDIT_STAGE, roundHalfUp } from '../units';
import { clamp } from '../../util/clamp';
import { deepCopy } from '../../util/clone';

export type CropHandle = 'ml' | 'mr' | 'mt' | 'mb';

export const CROP_HANDLE_EDGES: Record<CropHandle, Edge> = { ml: 'left', mr: 'right', mt: 'top', mb: 'bottom' };

export interface StageCrop {
  pose: BoxGeometry;
  /** The aspect fields after the crop: the natural ratio while unlinked, unchanged while linked. */
  aspect: { width: number; height: number };
  guide: { x?: number; y?: number };
}

/**
 * Trims the visible part where it stands: x, y and size stay, only the dragged edge's crop moves
 * (and, with a locked aspect, the other dimension's). Null when the pointer is past an uncropped
 * edge, where nothing may change.
 */
export function cropFromStage(
  pose: BoxGeometry,
  aspect: CropAspect,
  handle: CropHandle,
  pointer: { x: number; y: number },
  snap: { enabled: boolean; grid: GridSettings },
): StageCrop | null {
  const { width: W, height: H } = EDIT_STAGE;
  const copy = deepCopy(pose);
  const u = boxToStageRect(copy, W, H);
  const edge = CROP_HANDLE_EDGES[handle];
  let { x: px, y: py } = pointer;
  const pastEdge: Record<Edge, boolean> = {
    left: px <= u.left,
    right: px >= u.left + u.width,
    top: py <= u.top,
    bottom: py >= u.top + u.height,
  };
  if (copy.crop[edge] === 0 && pastEdge[edge]) return null;
  if (snap.enabled) {
    const subdivisions = gridSubdivisionsInUse(snap.grid);
    px = snapToGrid(px, W, gridColumns(snap.grid, subdivisions));
    py = snapToGrid(py, H, gridRows(snap.grid, subdivisions));
  }
  const across = CROP_HORIZONTAL_FULL / u.width;
  const down = CROP_VERTICAL_FULL / u.height;
  switch (edge) {
    case 'left':
      copy.crop.left = clamp(roundHalfUp((px - u.left) * across), 0, CROP_HORIZONTAL_FULL);
      break;
    case 'right':
      copy.crop.right = clamp(roundHalfUp((u.left + u.width - px) * across), 0, CROP_HORIZONTAL_FULL);
      break;
    case 'top':
      copy.crop.top = clamp(roundHalfUp((py - u.top) * down), 0, CROP_VERTICAL_FULL);
      break;
    case 'bottom':
      copy.crop.bottom = clamp(roundHalfUp((u.top + u.height - py) * down), 0, CROP_VERTICAL_FULL);
      break;
  }
  applyCropAspectLock(copy, lockedRatio(aspect), edge);
  const shownAspect = aspect.linked ? { width: aspect.width, height: aspect.height } : naturalCropAspect(copy);
  const guide = edge === 'left' || edge === 'right' ? { x: px } : { y: py };
  return { pose: copy, aspect: shownAspect, guide };
}
