import type { StageRect } from '../types';
import { BOX_OUTLINE_WIDTH } from './style';

// The canvas draws an outline centred on the object's border. Insetting the object by half the
// outline puts the outline's outer edge exactly on the visible part's edge.
const HALF_OUTLINE = BOX_OUTLINE_WIDTH / 2;

export function objectRectForVisible(visible: StageRect): StageRect {
  return {
    left: visible.left + HALF_OUTLINE,
    top: visible.top + HALF_OUTLINE,
    width: Math.max(1, visible.width - BOX_OUTLINE_WIDTH),
    height: Math.max(1, visible.height - BOX_OUTLINE_WIDTH),
  };
}

export function visibleRectForObject(object: StageRect): StageRect {
  return {
    left: object.left - HALF_OUTLINE,
    top: object.top - HALF_OUTLINE,
    width: object.width + BOX_OUTLINE_WIDTH,
    height: object.height + BOX_OUTLINE_WIDTH,
  };
}

export function rectContains(rect: StageRect, x: number, y: number): boolean {
  return x >= rect.left && x <= rect.left + rect.width && y >= rect.top && y <= rect.top + rect.height;
}
