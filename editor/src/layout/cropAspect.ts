import { boxToStageRect, visibleStageRect } from './geometry';
import type { BoxGeometry, CropAspect, Edge } from './types';
import { CROP_HORIZONTAL_FULL, CROP_VERTICAL_FULL, EDIT_STAGE, roundHalfUp } from './units';
import { clamp } from '../util/clamp';

export function defaultCropAspect(): CropAspect {
  return { width: 16, height: 9, linked: false };
}

/** The visible part's ratio, written as width : 9 with two decimals. */
export function naturalCropAspect(pose: BoxGeometry): { width: number; height: number } {
  const visible = visibleStageRect(pose, EDIT_STAGE.width, EDIT_STAGE.height);
  return { width: roundHalfUp((visible.width / visible.height) * 900) / 100, height: 9 };
}

/** The ratio a linked crop aspect holds the visible part to; none while unlinked. */
export function lockedRatio(aspect: CropAspect): number | null {
  if (!aspect.linked) return null;
  return Math.max(0.01, aspect.width) / Math.max(0.01, aspect.height);
}

type Axis = 'horizontal' | 'vertical';

const AXES: Record<Axis, { full: number; first: 'left' | 'top'; second: 'right' | 'bottom' }> = {
  horizontal: { full: CROP_HORIZONTAL_FULL, first: 'left', second: 'right' },
  vertical: { full: CROP_VERTICAL_FULL, first: 'top', second: 'bottom' },
};

/**
 * Crops one axis so the visible extent becomes `target`. The edge the user is dragging keeps its
 * value as far as the total allows; otherwise the crop is shared evenly by both sides.
 */
function setVisibleExtent(pose: BoxGeometry, axis: Axis, uncropped: number, target: number, edge: Edge | null): void {
  const { full, first, second } = AXES[axis];
  const total = clamp((1 - target / uncropped) * full, 0, full);
  const crop = pose.crop;
  if (edge === first) {
    crop[first] = roundHalfUp(Math.min(crop[first], total));
    crop[second] = roundHalfUp(total - crop[first]);
  } else if (edge === second) {
    crop[second] = roundHalfUp(Math.min(crop[second], total));
    crop[first] = roundHalfUp(total - crop[second]);
  } else {
    crop[first] = roundHalfUp(total / 2);
    crop[second] = roundHalfUp(total - crop[first]);
  }
}

/**
 * Adjusts the pose's crops in place so its visible part takes the locked ratio, changing the
 * dimension the user did not just set. Does nothing without a locked ratio.
 */
export function applyCropAspectLock(pose: BoxGeometry, ratio: number | null, edge: Edge | null): void {
  if (ratio === null) return;
  const u = boxToStageRect(pose, EDIT_STAGE.width, EDIT_STAGE.height);
  const visibleWidth = u.width * (1 - (pose.crop.left + pose.crop.right) / CROP_HORIZONTAL_FULL);
  const visibleHeight = u.height * (1 - (pose.crop.top + pose.crop.bottom) / CROP_VERTICAL_FULL);
  if (edge === 'left' || edge === 'right') {
    const target = visibleWidth / ratio;
    if (target <= u.height) {
      setVisibleExtent(pose, 'vertical', u.height, target, edge);
    } else {
      setVisibleExtent(pose, 'vertical', u.height, u.height, edge);
      setVisibleExtent(pose, 'horizontal', u.width, u.height * ratio, edge);
    }
  } else {
    const target = visibleHeight * ratio;
    if (target <= u.width) {
      setVisibleExtent(pose, 'horizontal', u.width, target, edge);
    } else {
      setVisibleExtent(pose, 'horizontal', u.width, u.width, edge);
      setVisibleExtent(pose, 'vertical', u.height, u.width / ratio, edge);
    }
  }
}
