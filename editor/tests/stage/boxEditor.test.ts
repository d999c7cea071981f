import { describe, expect, it } from 'vitest';
import {
  aspectButtonActive,
  cropFrameLayout,
  handleDragValue,
  keepVisibleFrame,
  segmentDrag,
  visibleResolution,
} from '../../src/layout/box-editor/cropEditing';
import { draggedValueText, precisionOf, stepOf, stepsTravelled } from '../../src/layout/box-editor/numberDrag';
import { visibleStageRect } from '../../src/layout/geometry';
import { createEditorStore } from '../../src/state';
import { lockAspect, setCrop, toggleAspectLink } from '../../src/layout/box-editor/boxEditing';
import { acceptsTyped } from '../../src/layout/box-editor/NumberField';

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

describe('aspect editing through the store', () => {
  it('locks 1:1, then unlinking shows the natural 9 and 9, all as history steps', () => {
    const store = createEditorStore();
    lockAspect(store, { width: 1, height: 1 });
    const s = store.getState();
    expect(s.poses[0]!.crop).toEqual(crop(7000, 7000));
    expect(s.flags.stageEdited).toBe(true);
    toggleAspectLink(store);
    expect([s.motion.cropAspectWidths[0], s.motion.cropAspectHeights[0], s.motion.cropAspectLinked[0]]).toEqual([9, 9, false]);
    expect(s.history.undoStack).toHaveLength(2);
  });

  it('typing 4 into the width of an uncropped box links it at 4:9', () => {
    const store = createEditorStore();
    lockAspect(store, { width: 4 });
    expect(store.getState().poses[0]!.crop).toEqual(crop(12000, 12000));
  });

  it('an unlinked crop value only changes that crop, and the aspect fields follow', () => {
    const store = createEditorStore();
    setCrop(store, 'right', 8000, true);
    const s = store.getState();
    expect(s.poses[0]!).toMatchObject({ size: 400, x: 0, crop: crop(0, 8000) });
    expect(s.motion.cropAspectWidths[0]).toBe(12);
  });
});

describe('dragging number fields', () => {
  it.each([
    ['1', 1, 0],
    ['50', 50, 0],
    ['0.01', 0.01, 2],
    ['any', 1, 0],
    [null, 1, 0],
    ['-2', 1, 0],
  ] as const)('step setting %s counts as %d with %d decimals', (text, step, precision) => {
    expect(stepOf(text)).toBe(step);
    expect(precisionOf(text === 'any' || text === '-2' ? null : text)).toBe(precision);
  });

  it('counts whole 5-pixel steps towards zero, upwards positive', () => {
    expect([4, 5, 12, -4, -12].map((up) => stepsTravelled(100, 100 - up))).toEqual([0, 1, 2, 0, -2]);
  });

  it('writes the value with the step precision and within the limits', () => {
    expect(draggedValueText({ value: 1000, step: 50, precision: 0, min: 0, max: null }, 2)).toBe('1100');
    expect(draggedValueText({ value: 0.5, step: 0.01, precision: 2, min: null, max: null }, 3)).toBe('0.53');
    expect(draggedValueText({ value: 75, step: 1, precision: 0, min: 70, max: 1000 }, -10)).toBe('70');
  });
});

describe('typed values', () => {
  const size = { min: 70, max: 1000 };
  it.each([
    ['400', size, 400],
    ['70', size, 70],
    ['1000', size, 1000],
    ['69', size, null],
    ['1001', size, null],
    ['0', size, null],
    ['', size, null],
    ['-', size, null],
    ['-9999', undefined, -9999],
    ['2.5', undefined, 2.5],
  ] as const)('%s within %o is taken as %s', (text, accept, taken) => {
    expect(acceptsTyped(text, accept)).toBe(taken);
  });
});
