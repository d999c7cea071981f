import { describe, expect, it } from 'vitest';
import { clickSelection, dragHasBegun, hitIdsAt, nearAHandle } from '../../src/layout/stage/interaction';
import { decideKey, nudgedRect, type KeyPress } from '../../src/layout/stage/keyboard';
import { cropFromStage } from '../../src/layout/stage/cropFromStage';
import { gridLinePositions, moveGuides, resizeGuides } from '../../src/layout/stage/guides';
import { objectRectForVisible, visibleRectForObject } from '../../src/layout/stage/outline';
import { sourceLabel } from '../../src/layout/stage/labels';
import { defaultGridSettings, gridSubdivisionsInUse } from '../../src/layout/grid';
import { chooseGridAspect, setGridSubdivisions, setSnapEnabled, subdivisionSliderRange } from '../../src/layout/stage/gridControls';
import { canUndo } from '../../src/history/engine';
import { createEditorStore } from '../../src/state';

const box = (index: number, left: number, enabled = true) => ({ index, enabled, rect: { left, top: 100, width: 100, height: 100 } });

describe('click cycling', () => {
  it('walks through the boxes stacked at one spot, lowest number first', () => {
    let cycleKey: string | null = null;
    let selected: number | null = 0;
    const picks: number[] = [];
    for (let i = 0; i < 4; i += 1) {
      const choice: { select: number; cycleKey: string } = clickSelection([0, 2], cycleKey, selected)!;
      picks.push(choice.select);
      selected = choice.select;
      cycleKey = choice.cycleKey;
    }
    expect(picks).toEqual([0, 2, 0, 2]);
  });

  it.each([
    { name: 'a new spot starts at the lowest box', hits: [1, 3], key: '0,2', selected: 2, expected: 1 },
    { name: 'no selection takes the first hit', hits: [1, 3], key: '1,3', selected: null, expected: 1 },
    { name: 'past the last box it starts again', hits: [1, 3], key: '1,3', selected: 3, expected: 1 },
  ])('$name', ({ hits, key, selected, expected }) => {
    expect(clickSelection(hits, key, selected)).toEqual({ select: expected, cycleKey: hits.join(',') });
  });

  it('has nothing to select where no box is hit', () => {
    expect(clickSelection([], '0', 0)).toBeNull();
  });

  it('hits only enabled boxes, in ascending order', () => {
    const boxes = [box(3, 50), box(1, 60, false), box(0, 80)];
    expect(hitIdsAt(boxes, 120, 150)).toEqual([0, 3]);
    expect(hitIdsAt(boxes, 10, 150)).toEqual([]);
  });
});

describe('press rules', () => {
  it.each([
    [3.9, 0, false],
    [4, 0, true],
    [3, 3, true],
  ])('a move of (%d, %d) from the press begins a drag: %s', (dx, dy, begun) => {
    expect(dragHasBegun(100, 100, 100 + dx, 100 + dy)).toBe(begun);
  });

  it('counts presses within 18 pixels of a corner or edge middle as on a handle, but not the centre', () => {
    const rect = { left: 100, top: 100, width: 200, height: 100 };
    expect(nearAHandle(rect, 112, 112)).toBe(true);
    expect(nearAHandle(rect, 200, 118)).toBe(true);
    expect(nearAHandle(rect, 200, 150)).toBe(false);
    expect(nearAHandle(rect, 130, 130)).toBe(false);
  });

  it('insets the object by half the outline and reads it back the same', () => {
    const visible = { left: 288, top: 162, width: 384, height: 216 };
    expect(objectRectForVisible(visible)).toEqual({ left: 289.5, top: 163.5, width: 381, height: 213 });
    expect(visibleRectForObject(objectRectForVisible(visible))).toEqual(visible);
    expect(objectRectForVisible({ left: 0, top: 0, width: 2, height: 2 }).width).toBe(1);
  });
});

describe('keyboard decisions', () => {
  const press = (over: Partial<KeyPress>): KeyPress => ({
    key: 'ArrowRight', metaKey: false, ctrlKey: false, shiftKey: false, targetTag: 'BODY', targetEditable: false, ...over,
  });
  const ready = { stageExists: true, boxSelected: true };

  it.each([
    { name: 'Right', over: {}, expected: { kind: 'move', dx: 1, dy: 0 } },
    { name: 'Up', over: { key: 'ArrowUp' }, expected: { kind: 'move', dx: 0, dy: -1 } },
    { name: 'Control-Z', over: { key: 'z', ctrlKey: true }, expected: { kind: 'undo' } },
    { name: 'Command-Shift-Z', over: { key: 'Z', metaKey: true, shiftKey: true }, expected: { kind: 'redo' } },
    { name: 'a letter', over: { key: 'a' }, expected: { kind: 'ignore' } },
    { name: 'in a number field', over: { targetTag: 'INPUT' }, expected: { kind: 'ignore' } },
    { name: 'on a button', over: { key: 'z', ctrlKey: true, targetTag: 'BUTTON' }, expected: { kind: 'ignore' } },
    { name: 'in a drop-down', over: { targetTag: 'SELECT' }, expected: { kind: 'ignore' } },
    { name: 'in an editable element', over: { targetTag: 'DIV', targetEditable: true }, expected: { kind: 'ignore' } },
  ])('$name', ({ over, expected }) => {
    expect(decideKey(press(over), ready)).toEqual(expected);
  });

  it('ignores every key while no box is selected or there is no stage', () => {
    expect(decideKey(press({ key: 'z', ctrlKey: true }), { stageExists: true, boxSelected: false })).toEqual({ kind: 'ignore' });
    expect(decideKey(press({}), { stageExists: false, boxSelected: true })).toEqual({ kind: 'ignore' });
  });

  it('moves a cell and snaps the other axis with snapping, a pixel without', () => {
    const rect = { left: 288, top: 162, width: 384, height: 216 };
    expect(nudgedRect(rect, 1, 0, true, defaultGridSettings())).toEqual({ ...rect, left: 360, top: 168.75 });
    expect(nudgedRect(rect, 0, -1, true, defaultGridSettings())).toEqual({ ...rect, left: 300, top: 135 });
    expect(nudgedRect(rect, -1, 0, false, defaultGridSettings())).toEqual({ ...rect, left: 287 });
  });
});

describe('cropping from the stage', () => {
  const pose = () => ({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 0 } });
  const unlinked = { width: 16, height: 9, linked: false };
  const snapOn = { enabled: true, grid: defaultGridSettings() };

  it('does nothing past an uncropped edge', () => {
    expect(cropFromStage(pose(), unlinked, 'ml', { x: 250, y: 270 }, snapOn)).toBeNull();
    expect(cropFromStage(pose(), unlinked, 'mb', { x: 480, y: 400 }, snapOn)).toBeNull();
  });

  it('crops to the snapped pointer and shows the natural aspect while unlinked', () => {
    const crop = cropFromStage(pose(), unlinked, 'ml', { x: 350, y: 270 }, snapOn)!;
    expect(crop.pose).toEqual({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 6000 } });
    expect(crop.aspect).toEqual({ width: 13, height: 9 });
    expect(crop.guide).toEqual({ x: 360 });
  });

  it('follows the pointer exactly without snapping, and the bottom handle crops from below', () => {
    const crop = cropFromStage(pose(), unlinked, 'mb', { x: 0, y: 351 }, { ...snapOn, enabled: false })!;
    expect(crop.pose.crop.bottom).toBe(Math.round((378 - 351) * (18000 / 216)));
    expect(crop.guide).toEqual({ y: 351 });
  });

  it('keeps a linked ratio by cropping the other dimension', () => {
    const crop = cropFromStage(pose(), { width: 16, height: 9, linked: true }, 'mr', { x: 600, y: 270 }, snapOn)!;
    expect(crop.pose.crop.right).toBe(6000);
    expect(crop.pose.crop.top + crop.pose.crop.bottom).toBe(3375);
    expect(crop.aspect).toEqual({ width: 16, height: 9 });
  });
});

describe('grid and guides', () => {
  it('draws lines inside the stage only', () => {
    const lines = gridLinePositions(16, 9);
    expect(lines.xs).toHaveLength(15);
    expect(lines.xs[0]).toBe(60);
    expect(lines.ys).toEqual([60, 120, 180, 240, 300, 360, 420, 480]);
  });

  it('shows guides at the edges that lie on a grid line', () => {
    expect(moveGuides({ left: 336, top: 189, width: 384, height: 216 }, 16, 16)).toEqual({ xs: [720], ys: [405] });
  });

  it.each([
    {
      name: 'the moving edge nearest a line shows where it would snap; a still edge on a line shows itself',
      rect: { left: 300, top: 135, width: 418, height: 230.6 },
      moving: ['right', 'bottom'] as const,
      expected: { xs: [300, 720], ys: [135] },
    },
    {
      name: 'the bottom edge is the nearer one here',
      rect: { left: 300, top: 135, width: 390, height: 235 },
      moving: ['right', 'bottom'] as const,
      expected: { xs: [300], ys: [135, 371.25] },
    },
    {
      name: 'still edges off the grid show nothing',
      rect: { left: 298, top: 140, width: 421, height: 236.8 },
      moving: ['left', 'top'] as const,
      expected: { xs: [300], ys: [] },
    },
  ])('while resizing: $name', ({ rect, moving, expected }) => {
    expect(resizeGuides(rect, new Set(moving), 16, 16)).toEqual(expected);
  });

  it('labels sources by short name, else by id', () => {
    const names = new Map([[1, 'CAM1'], [2, '']]);
    expect([0, 1, 2, 7].map((id) => sourceLabel(id, names))).toEqual(['BLACK', 'CAM1', 'IN 2', 'IN 7']);
  });
});

describe('grid controls', () => {
  it('change the grid without entering the history or marking the stage edited', () => {
    const store = createEditorStore();
    setGridSubdivisions(store, 24);
    chooseGridAspect(store, true);
    setGridSubdivisions(store, 48);
    setSnapEnabled(store, false);
    const s = store.getState();
    expect(s.grid).toEqual({ widescreenGridSubdivisions: 24, squareGridSubdivisions: 48, squareGrid: true });
    expect(gridSubdivisionsInUse(s.grid)).toBe(48);
    expect(canUndo(s.history)).toBe(false);
    expect(s.flags.stageEdited).toBe(false);
  });

  it('choosing the aspect already in use changes nothing, and the other brings back its own count', () => {
    const store = createEditorStore();
    setGridSubdivisions(store, 20);
    const version = store.getVersion();
    chooseGridAspect(store, false);
    expect(store.getVersion()).toBe(version);
    chooseGridAspect(store, true);
    expect(gridSubdivisionsInUse(store.getState().grid)).toBe(16);
    chooseGridAspect(store, false);
    expect(gridSubdivisionsInUse(store.getState().grid)).toBe(20);
  });

  it.each([
    [true, { min: 16, max: 64, step: 16 }],
    [false, { min: 6, max: 64, step: 1 }],
  ])('the slider range with the square grid %s', (square, range) => {
    expect(subdivisionSliderRange(square)).toEqual(range);
  });
});
