import { visibleStageRect } from '../layout/geometry';
import type { BoxRecord, StageRect } from '../layout/types';
import { THUMBNAIL_STAGE } from '../layout/units';

export const THUMBNAIL_WIDTH = THUMBNAIL_STAGE.width;
export const THUMBNAIL_HEIGHT = THUMBNAIL_STAGE.height;

const BOX_COLOURS: Record<number, string> = { 1: '#c95a5a', 2: '#d98f3d', 3: '#d7b94b' };
const FIRST_BOX_COLOUR = '#8b5e3c';

/** Box 0 and any id the switcher does not have share the first box's colour. */
export function boxColour(id: unknown): string {
  return typeof id === 'number' ? (BOX_COLOURS[id] ?? FIRST_BOX_COLOUR) : FIRST_BOX_COLOUR;
}

export interface ThumbnailRect extends StageRect {
  colour: string;
}

/** One rectangle per enabled box of a summary, where its visible part sits on a 160 × 90 drawing. */
export function thumbnailRects(boxes: readonly BoxRecord[]): ThumbnailRect[] {
  return boxes
    .filter((box) => box.enabled === true)
    .map((box) => ({
      ...visibleStageRect(
        {
          x: box.x,
          y: box.y,
          size: box.size,
          crop: { top: box.cropTop, right: box.cropRight, bottom: box.cropBottom, left: box.cropLeft },
        },
        THUMBNAIL_WIDTH,
        THUMBNAIL_HEIGHT,
      ),
      colour: boxColour(box.id),
    }));
}
