import type { BoxCrop, BoxGeometry, StageRect } from './types';
import { CROP_HORIZONTAL_FULL, CROP_VERTICAL_FULL, HALF_OUTPUT_HEIGHT, HALF_OUTPUT_WIDTH, roundHalfUp, SIZE_RANGE, X_RANGE, Y_RANGE } from './units';
import { clamp } from '../util/clamp';

type Placement = Pick<BoxGeometry, 'x' | 'y' | 'size'>;

/** The uncropped box on a stage of width × height pixels; nothing rounded or limited. */
export function boxToStageRect(pose: Placement, width: number, height: number): StageRect {
  const scale = pose.size / 1000;
  const boxWidth = width * scale;
  const boxHeight = height * scale;
  const centreAcross = width / 2 + (pose.x / HALF_OUTPUT_WIDTH) * (width / 2);
  const centreDown = height / 2 - (pose.y / HALF_OUTPUT_HEIGHT) * (height / 2);
  return {
    left: centreAcross - boxWidth / 2,
    top: centreDown - boxHeight / 2,
    width: boxWidth,
    height: boxHeight,
  };
}

/**
 * Back to switcher units. The size follows the width alone, so a rectangle of another shape than the
 * output's yields the box of the same width centred where the rectangle is centred.
 */
export function stageRectToBox(rect: StageRect, width: number, height: number, crop: BoxCrop): BoxGeometry {
  const size = clamp(roundHalfUp((rect.width / width) * 1000), SIZE_RANGE.min, SIZE_RANGE.max);
  const x = clamp(roundHalfUp(((rect.left + rect.width / 2 - width / 2) / (width / 2)) * HALF_OUTPUT_WIDTH), X_RANGE.min, X_RANGE.max);
  const y = clamp(roundHalfUp((-(rect.top + rect.height / 2 - height / 2) / (height / 2)) * HALF_OUTPUT_HEIGHT), Y_RANGE.min, Y_RANGE.max);
  return { x, y, size, crop };
}

interface CropFractions {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

function cropFractions(crop: BoxCrop): CropFractions {
  return {
    left: clamp(crop.left / CROP_HORIZONTAL_FULL, 0, 1),
    right: clamp(crop.right / CROP_HORIZONTAL_FULL, 0, 1),
    top: clamp(crop.top / CROP_VERTICAL_FULL, 0, 1),
    bottom: clamp(crop.bottom / CROP_VERTICAL_FULL, 0, 1),
  };
}

/** The visible (cropped) part; opposite crops that overlap leave a part one pixel wide or high. */
export function visibleStageRect(pose: BoxGeometry, width: number, height: number): StageRect {
  const full = boxToStageRect(pose, width, height);
  const f = cropFractions(pose.crop);
  return {
    left: full.left + full.width * f.left,
    top: full.top + full.height * f.top,
    width: Math.max(1, full.width * (1 - f.left - f.right)),
    height: Math.max(1, full.height * (1 - f.top - f.bottom)),
  };
}

/** Inverse of `visibleStageRect` for the given crop. */
export function boxFromVisibleRect(rect: StageRect, width: number, height: number, crop: BoxCrop): BoxGeometry {
  const f = cropFractions(crop);
  const fullWidth = rect.width / Math.max(0.0001, 1 - f.left - f.right);
  const fullHeight = rect.height / Math.max(0.0001, 1 - f.top - f.bottom);
  const full: StageRect = {
    left: rect.left - fullWidth * f.left,
    top: rect.top - fullHeight * f.top,
    width: fullWidth,
    height: fullHeight,
  };
  return stageRectToBox(full, width, height, crop);
}

/** Centre of what the viewer sees, in switcher units (y upwards), unrounded. */
export function visibleCentre(pose: BoxGeometry): { x: number; y: number } {
  return {
    x: pose.x + ((pose.crop.left - pose.crop.right) * pose.size) / 20000,
    y: pose.y + ((pose.crop.bottom - pose.crop.top) * pose.size) / 20000,
  };
}
