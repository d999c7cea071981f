import { describe, expect, it } from 'vitest';
import { aspectButtonActive, cropFrameLayout, handleDragValue, keepVisibleFrame, segmentDrag, visibleResolution } from '../../src/layout/cropEditing';
import { visibleStageRect } from '../../src/layout/geometry';

const frame = { left: 100, top: 50, width: 320, height: 180 };
const crop = (left: number, right: number, top = 0, bottom = 0) => ({ top, right, bottom, left });

describe('the crop frame', () => {
  it('places the segment and the handles in percent of the source', () => {
    const layout = cropFrameLayout(crop(8000, 8000, 1800, 0));
    expect(layout.segment).toEqual({ left: 25, right: 25, top: 10, bottom: 0 });
    expect(layout.handles.top).toEqual({ top: 10, left: 50 });
    expect(layout.handles.left).toEqual({ left: 25, top: 55 });
    expect(layout.handles.right).toEqual({ right: 25, top: 55 });
  });

  it.each([
    ['left', { x: 180, y: 0 }, 8000],
    ['right', { x: 180, y: 0 }, 24000],
    ['top', { x: 0, y: 95 }, 4500],
    ['bottom', { x: 0, y: 95 }, 13500],
    ['left', { x: 0, y: 0 }, 0],
    ['right', { x: 0, y: 0 }, 32000],
  ] as const)('a %s handle at %o asks for %d', (edge, pointer, value) => {
    expect(handleDragValue(edge, pointer, frame)).toBe(value);
  });

  it('slides the segment within the crops while the box stays in place', () => {
    const press = { pointer: { x: 200, y: 100 }, x: 0, y: 0, crop: crop(8000, 8000) };
    const moved = segmentDrag(press, 500, { x: 210, y: 130 }, frame);
    expect(moved).toEqual({ x: -50, y: 0, crop: crop(9000, 7000) });
    const far = segmentDrag(press, 500, { x: 2000, y: 100 }, frame);
    expect(far.crop).toEqual(crop(16000, 0));
    expect(far.x).toBe(-400);
    const before = visibleStageRect({ x: 0, y: 0, size: 500, crop: crop(8000, 8000) }, 960, 540);
    const after = visibleStageRect({ x: moved.x, y: moved.y, size: 500, crop: moved.crop }, 960, 540);
    expect(after.left).toBeCloseTo(before.left, 6);
    expect(after.width).toBeCloseTo(before.width, 6);
  });

  it('keeps the visible width and centre when a linked crop changes', () => {
    const before = { x: 0, y: 0, size: 400, crop: crop(0, 0) };
    const after = keepVisibleFrame(before, { ...before, crop: crop(0, 8000, 1125, 1125) });
    expect(after.size).toBe(533);
    const o = visibleStageRect(before, 960, 540);
    const n = visibleStageRect(after, 960, 540);
    expect(Math.abs(n.width - o.width)).toBeLessThan(1);
    expect(Math.abs(n.left + n.width / 2 - (o.left + o.width / 2))).toBeLessThan(1);
  });

  it.each([
    [crop(0, 0), 3840, 2160, '3840 x 2160'],
    [crop(8000, 8000), 3840, 2160, '1920 x 2160'],
    [crop(8000, 8000), 1920, 1080, '960 x 1080'],
    [crop(20000, 20000, 18000, 0), 1920, 1080, '1 x 1'],
  ])('reads %o as %s', (c, w, h, text) => {
    expect(visibleResolution(c, w as number, h as number)).toBe(text);
  });

  it('marks an aspect button active only while linked at exactly its numbers', () => {
    expect(aspectButtonActive({ width: 1, height: 1, linked: true }, 1, 1)).toBe(true);
    expect(aspectButtonActive({ width: 1, height: 1, linked: false }, 1, 1)).toBe(false);
    expect(aspectButtonActive({ width: 16, height: 9, linked: true }, 4, 3)).toBe(false);
  });
});
