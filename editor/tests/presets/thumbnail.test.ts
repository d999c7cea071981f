import { describe, expect, it } from 'vitest';
import type { BoxRecord } from '../../src/layout/types';
import { thumbnailRects } from '../../src/presets/thumbnail';

function box(id: number, placement: Partial<BoxRecord> = {}): BoxRecord {
  return { id, enabled: true, source: 1, x: 0, y: 0, size: 1000, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0, ...placement };
}

describe('thumbnail rectangles', () => {
  it.each([
    ['a full-size box fills the drawing', box(0), { left: 0, top: 0, width: 160, height: 90 }],
    ['a half-size box in the top right quarter', box(1, { size: 500, x: 800, y: 450 }), { left: 80, top: 0, width: 80, height: 45 }],
    ['a box cropped by half on the left shows its right half', box(2, { cropLeft: 16000 }), { left: 80, top: 0, width: 80, height: 90 }],
    [
      'a box cropped at the top and bottom',
      box(3, { size: 500, cropTop: 4500, cropBottom: 4500 }),
      { left: 40, top: 33.75, width: 80, height: 22.5 },
    ],
  ])('%s', (_, given, rect) => {
    const [drawn] = thumbnailRects([given]);
    expect(drawn).toMatchObject(rect);
  });

  it.each([
    [0, '#8b5e3c'],
    [1, '#c95a5a'],
    [2, '#d98f3d'],
    [3, '#d7b94b'],
    [4, '#8b5e3c'],
    [-1, '#8b5e3c'],
  ])('box id %i is drawn in %s', (id, colour) => {
    expect(thumbnailRects([box(id)])[0]!.colour).toBe(colour);
  });

  it('draws only the enabled boxes, and nothing when every box is disabled', () => {
    const boxes = [box(0, { enabled: false }), box(1), box(2, { enabled: false })];
    expect(thumbnailRects(boxes).map((rect) => rect.colour)).toEqual(['#c95a5a']);
    expect(thumbnailRects(boxes.map((b) => ({ ...b, enabled: false })))).toEqual([]);
  });
});
