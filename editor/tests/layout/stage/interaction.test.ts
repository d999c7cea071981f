import { describe, expect, it } from 'vitest';
import { clickSelection, dragHasBegun, hitIdsAt, nearAHandle } from '../../../src/layout/stage/interaction';
import { objectRectForVisible, visibleRectForObject } from '../../../src/layout/stage/outline';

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
