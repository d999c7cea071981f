import { describe, expect, it } from 'vitest';
import { applyCropAspectLock, defaultCropAspect, lockedRatio, naturalCropAspect, type BoxCrop, type BoxGeometry, type Edge } from '../../src/layout';

function box(crop: Partial<BoxCrop> = {}, size = 400): BoxGeometry {
  return { x: 0, y: 0, size, crop: { top: 0, right: 0, bottom: 0, left: 0, ...crop } };
}

describe('naturalCropAspect', () => {
  it.each([
    ['an uncropped box', box(), { width: 16, height: 9 }],
    ['a box cropped to a square', box({ left: 7000, right: 7000 }), { width: 9, height: 9 }],
    ['a box cropped to 4:3', box({ left: 4000, right: 4000 }), { width: 12, height: 9 }],
    ['a tall crop to two decimals', box({ left: 10000, right: 10000 }), { width: 6, height: 9 }],
    ['a wide crop', box({ top: 6000 }), { width: 24, height: 9 }],
  ])('%s', (_name, pose, expected) => {
    expect(naturalCropAspect(pose)).toEqual(expected);
  });
});

describe('lockedRatio', () => {
  it.each([
    [{ width: 16, height: 9, linked: false }, null],
    [{ width: 16, height: 9, linked: true }, 16 / 9],
    [{ width: 0, height: 9, linked: true }, 0.01 / 9],
    [{ width: 4, height: -1, linked: true }, 400],
  ])('%j gives %s', (aspect, expected) => {
    expect(lockedRatio(aspect)).toBe(expected);
  });

  it('defaults to 16:9, unlinked', () => {
    expect(defaultCropAspect()).toEqual({ width: 16, height: 9, linked: false });
  });
});

describe('applyCropAspectLock', () => {
  it.each<[string, Partial<BoxCrop>, number, Edge | null, BoxCrop]>([
    ['1:1 on an uncropped box', {}, 1, null, { top: 0, right: 7000, bottom: 0, left: 7000 }],
    ['4:3 on an uncropped box', {}, 4 / 3, null, { top: 0, right: 4000, bottom: 0, left: 4000 }],
    ['16:9 after the left edge moved crops top and bottom evenly', { left: 8000 }, 16 / 9, 'left', { top: 2250, right: 0, bottom: 2250, left: 8000 }],
    ['1:1 after the top edge moved crops left and right evenly', { top: 9000 }, 1, 'top', { top: 9000, right: 11500, bottom: 0, left: 11500 }],
    ['a tall ratio after the left edge moved takes the width from the other side', {}, 0.25, 'left', { top: 0, right: 27500, bottom: 0, left: 0 }],
    [
      'the dragged right edge keeps its value as far as the total allows',
      { right: 2000 },
      0.25,
      'right',
      { top: 0, right: 2000, bottom: 0, left: 25500 },
    ],
    [
      'a narrow visible width after the right edge moved crops the height evenly',
      { right: 30000 },
      0.25,
      'right',
      { top: 5000, right: 30000, bottom: 5000, left: 0 },
    ],
    [
      'a wide ratio after the bottom edge moved drops the side crops and keeps the bottom crop',
      { bottom: 9000, left: 500 },
      4,
      'bottom',
      { top: 1000, right: 0, bottom: 9000, left: 0 },
    ],
    ['a very wide ratio from no edge crops the height', {}, 32 / 9, null, { top: 4500, right: 0, bottom: 4500, left: 0 }],
  ])('%s', (_name, crop, ratio, edge, expected) => {
    const pose = box(crop);
    applyCropAspectLock(pose, ratio, edge);
    expect(pose.crop).toEqual(expected);
  });

  it('does nothing without a locked ratio', () => {
    const pose = box({ left: 123, top: 456 });
    applyCropAspectLock(pose, lockedRatio({ width: 1, height: 1, linked: false }), 'left');
    expect(pose.crop).toEqual(box({ left: 123, top: 456 }).crop);
  });

  it('reads 9 and 9 after a 1:1 lock', () => {
    const pose = box();
    applyCropAspectLock(pose, 1, null);
    expect(naturalCropAspect(pose)).toEqual({ width: 9, height: 9 });
  });
});
