import type { BoxCrop, BoxGeometry, CropAspect, Edge } from './types';
import { visibleStageRect } from './geometry';
import { naturalCropAspect } from './cropAspect';
import { CROP_HORIZONTAL_FULL, CROP_VERTICAL_FULL, EDIT_STAGE, HALF_OUTPUT_HEIGHT, HALF_OUTPUT_WIDTH, roundHalfUp, SIZE_RANGE } from './units';
import { clamp } from '../util/clamp';

const { width: W, height: H } = EDIT_STAGE;

/** The aspect fields while unlinked show the visible part's own ratio; while linked they hold the lock. */
export function refreshedAspect(aspect: CropAspect, pose: BoxGeometry): CropAspect {
  return aspect.linked ? aspect : { ...aspect, ...naturalCropAspect(pose) };
}

/**
 * With a locked aspect, a handle drag on the crop frame changes which part of the source is seen
 * while the visible part keeps its width and its centre on the output: cropping in enlarges the source.
 */
export function keepVisibleFrame(before: BoxGeometry, after: BoxGeometry): BoxGeometry {
  const o = visibleStageRect(before, W, H);
  const n = visibleStageRect(after, W, H);
  const size = clamp(roundHalfUp((after.size * o.width) / Math.max(1, n.width)), SIZE_RANGE.min, SIZE_RANGE.max);
  const resized = { ...after, size, crop: { ...after.crop } };
  const n2 = visibleStageRect(resized, W, H);
  const acrossShift = o.left + o.width / 2 - (n2.left + n2.width / 2);
  const downShift = o.top + o.height / 2 - (n2.top + n2.height / 2);
  return {
    ...resized,
    x: resized.x + roundHalfUp((acrossShift / (W / 2)) * HALF_OUTPUT_WIDTH),
    y: resized.y - roundHalfUp((downShift / (H / 2)) * HALF_OUTPUT_HEIGHT),
  };
}

/** A crop value as a percentage of its whole extent, limited to 0..100. */
export function percent(value: number, full: number): number {
  return clamp((value / full) * 100, 0, 100);
}

export interface CropFrameLayout {
  segment: { left: number; right: number; top: number; bottom: number };
  handles: Record<Edge, { left?: number; right?: number; top?: number; bottom?: number }>;
}

/** Where the visible segment and the four handles sit on the frame, in percent. */
export function cropFrameLayout(crop: BoxCrop): CropFrameLayout {
  const segment = {
    left: percent(crop.left, CROP_HORIZONTAL_FULL),
    right: percent(crop.right, CROP_HORIZONTAL_FULL),
    top: percent(crop.top, CROP_VERTICAL_FULL),
    bottom: percent(crop.bottom, CROP_VERTICAL_FULL),
  };
  const middleAcross = segment.left + (100 - percent(crop.left + crop.right, CROP_HORIZONTAL_FULL)) / 2;
  const middleDown = segment.top + (100 - percent(crop.top + crop.bottom, CROP_VERTICAL_FULL)) / 2;
  return {
    segment,
    handles: {
      top: { top: segment.top, left: middleAcross },
      bottom: { bottom: segment.bottom, left: middleAcross },
      left: { left: segment.left, top: middleDown },
      right: { right: segment.right, top: middleDown },
    },
  };
}

export interface FrameRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The crop a handle drag asks for at this pointer position, rounded and limited. */
export function handleDragValue(edge: Edge, pointer: { x: number; y: number }, frame: FrameRect): number {
  const horizontal = edge === 'left' || edge === 'right';
  const full = horizontal ? CROP_HORIZONTAL_FULL : CROP_VERTICAL_FULL;
  const s = horizontal ? (pointer.x - frame.left) / frame.width : (pointer.y - frame.top) / frame.height;
  const value = edge === 'left' || edge === 'top' ? s * full : (1 - s) * full;
  return clamp(roundHalfUp(value), 0, full);
}

export interface SegmentPress {
  pointer: { x: number; y: number };
  x: number;
  y: number;
  crop: BoxCrop;
}

/**
 * Slides the source beneath the visible part: the crops keep their sums and x, y make up for the
 * moved crops, so the visible part stays where it is on the output.
 */
export function segmentDrag(press: SegmentPress, size: number, pointer: { x: number; y: number }, frame: FrameRect) {
  const dx = clamp(roundHalfUp(((pointer.x - press.pointer.x) / frame.width) * CROP_HORIZONTAL_FULL), -press.crop.left, press.crop.right);
  const dy = clamp(roundHalfUp(((pointer.y - press.pointer.y) / frame.height) * CROP_VERTICAL_FULL), -press.crop.top, press.crop.bottom);
  return {
    x: roundHalfUp(press.x - (size * dx) / 10000),
    y: roundHalfUp(press.y + (size * dy) / 10000),
    crop: {
      top: press.crop.top + dy,
      right: press.crop.right - dx,
      bottom: press.crop.bottom - dy,
      left: press.crop.left + dx,
    },
  };
}

/** The visible resolution of the crop for an output of width × height, as "W x H". */
export function visibleResolution(crop: BoxCrop, width: number, height: number): string {
  const a = clamp((crop.left + crop.right) / CROP_HORIZONTAL_FULL, 0, 1);
  const b = clamp((crop.top + crop.bottom) / CROP_VERTICAL_FULL, 0, 1);
  return `${Math.max(1, roundHalfUp(width * (1 - a)))} x ${Math.max(1, roundHalfUp(height * (1 - b)))}`;
}

export const ASPECT_PRESETS = [
  { label: '16:9', width: 16, height: 9 },
  { label: '4:3', width: 4, height: 3 },
  { label: '1:1', width: 1, height: 1 },
] as const;

export function aspectButtonActive(aspect: CropAspect, width: number, height: number): boolean {
  return aspect.linked && aspect.width === width && aspect.height === height;
}
