import { describe, expect, it } from 'vitest';
import {
  boxFromVisibleRect,
  boxToStageRect,
  defaultPoses,
  roundHalfUp,
  stageRectToBox,
  visibleCentre,
  visibleStageRect,
  type BoxCrop,
  type BoxGeometry,
} from '../../src/layout';

const noCrop: BoxCrop = { top: 0, right: 0, bottom: 0, left: 0 };

function geometry(x: number, y: number, size: number, crop: Partial<BoxCrop> = {}): BoxGeometry {
  return { x, y, size, crop: { ...noCrop, ...crop } };
}

describe('rounding', () => {
  it.each([
    [2.5, 3],
    [-2.5, -2],
    [2.4999, 2],
    [-2.5001, -3],
    [0.5, 1],
    [-0.5, 0],
    [7, 7],
  ])('roundHalfUp(%f) is %i', (value, expected) => {
    expect(roundHalfUp(value)).toBe(expected);
  });

  it('never yields a negative zero', () => {
    expect(Object.is(roundHalfUp(-0.4), 0)).toBe(true);
    expect(Object.is(roundHalfUp(-0), 0)).toBe(true);
  });
});

describe('boxToStageRect', () => {
  it.each([
    ['default box on the editing stage', geometry(0, 0, 400), 960, 540, { left: 288, top: 162, width: 384, height: 216 }],
    ['default box on a thumbnail', geometry(0, 0, 400), 160, 90, { left: 48, top: 27, width: 64, height: 36 }],
    ['centre on the top right corner', geometry(1600, 900, 1000), 960, 540, { left: 480, top: -270, width: 960, height: 540 }],
    ['far outside, nothing limited', geometry(-4800, -2700, 70), 960, 540, { left: -993.6, top: 1061.1, width: 67.2, height: 37.8 }],
  ])('%s', (_name, pose, width, height, expected) => {
    const rect = boxToStageRect(pose, width, height);
    for (const key of ['left', 'top', 'width', 'height'] as const) expect(rect[key]).toBeCloseTo(expected[key], 9);
  });

  it('ignores the crop', () => {
    expect(boxToStageRect(geometry(10, 20, 300, { left: 9000, top: 500 }), 960, 540)).toEqual(boxToStageRect(geometry(10, 20, 300), 960, 540));
  });

  it('draws the start layout box 1 at the default rectangle', () => {
    expect(boxToStageRect(defaultPoses()[0]!, 960, 540)).toEqual({ left: 288, top: 162, width: 384, height: 216 });
  });
});

describe('stageRectToBox', () => {
  it.each([
    ['a rectangle beyond the limits', { left: 0, top: 0, width: 2000, height: 1000 }, { x: 1733, y: -767, size: 1000 }],
    ['the default rectangle', { left: 288, top: 162, width: 384, height: 216 }, { x: 0, y: 0, size: 400 }],
    ['a tiny rectangle takes the smallest size', { left: 479, top: 269, width: 2, height: 2 }, { x: 0, y: 0, size: 70 }],
    ['a far-off rectangle is clamped', { left: -20000, top: 20000, width: 100, height: 100 }, { x: -4800, y: -2700, size: 104 }],
    ['the size follows the width alone', { left: 288, top: 0, width: 384, height: 540 }, { x: 0, y: 0, size: 400 }],
  ])('%s', (_name, rect, expected) => {
    const crop = { top: 1, right: 2, bottom: 3, left: 4 };
    expect(stageRectToBox(rect, 960, 540, crop)).toEqual({ ...expected, crop });
  });
});

describe('visibleStageRect and boxFromVisibleRect', () => {
  const cropped = geometry(400, -300, 500, { top: 1800, right: 3200, bottom: 0, left: 6400 });

  it('finds the visible part of a cropped box', () => {
    const rect = visibleStageRect(cropped, 960, 540);
    expect(rect.left).toBeCloseTo(456, 9);
    expect(rect.top).toBeCloseTo(252, 9);
    expect(rect.width).toBeCloseTo(336, 9);
    expect(rect.height).toBeCloseTo(243, 9);
  });

  it('gives the cropped box back from its visible part', () => {
    expect(boxFromVisibleRect(visibleStageRect(cropped, 960, 540), 960, 540, cropped.crop)).toEqual(cropped);
  });

  it.each([
    ['left and right', { left: 20000, right: 20000 }, 'width'],
    ['top and bottom', { top: 10000, bottom: 10000 }, 'height'],
    ['one crop beyond the whole', { left: 40000 }, 'width'],
  ] as const)('overlapping crops (%s) leave one pixel', (_name, crop, dimension) => {
    expect(visibleStageRect(geometry(0, 0, 400, crop), 960, 540)[dimension]).toBe(1);
  });

  it('round-trips every box within the limits whose visible part is larger than a pixel', () => {
    const failures: string[] = [];
    for (const x of [-4800, -1601, -333, 0, 1, 977, 4800]) {
      for (const y of [-2700, -901, -1, 0, 450, 2700]) {
        for (const size of [70, 71, 333, 400, 999, 1000]) {
          for (const crop of [noCrop, { top: 1800, right: 3200, bottom: 0, left: 6400 }, { top: 9000, right: 15000, bottom: 8000, left: 16000 }]) {
            const pose = geometry(x, y, size, crop);
            const visible = visibleStageRect(pose, 960, 540);
            if (visible.width <= 1 || visible.height <= 1) continue;
            const back = boxFromVisibleRect(visible, 960, 540, crop);
            if (back.x !== x || back.y !== y || back.size !== size) failures.push(JSON.stringify({ pose, back }));
          }
        }
      }
    }
    expect(failures).toEqual([]);
  });
});

describe('visibleCentre', () => {
  it.each([
    ['uncropped', geometry(100, -50, 400), { x: 100, y: -50 }],
    ['cropped from the left', geometry(-100, 0, 400, { left: 8000 }), { x: 60, y: 0 }],
    ['cropped from the top', geometry(0, 0, 500, { top: 4000 }), { x: 0, y: -100 }],
    ['equal crops do not move it', geometry(7, 9, 400, { left: 3000, right: 3000, top: 10, bottom: 10 }), { x: 7, y: 9 }],
  ])('%s', (_name, pose, expected) => {
    expect(visibleCentre(pose)).toEqual(expected);
  });
});
