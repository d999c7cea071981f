import { describe, expect, it } from 'vitest';
import type { PresetSummary } from '../../src/client';
import { inOrderOf, movedAmongShown, steppedAmongShown } from '../../src/presets/libraryOrder';
import { dragStarted, dropIndex, EDGE_SCROLL_MOST_PX, edgeScrollStep, slotAt } from '../../src/presets/rowDrop';

const summary = (id: string): PresetSummary => ({
  id,
  name: id.toUpperCase(),
  createdAt: '2026-02-03T04:05:06.000Z',
  source: { mode: 'mock', productIdentifier: null, apiVersion: null },
  boxes: [],
});
const library = (ids: string): PresetSummary[] => [...ids].map(summary);
const joined = (ids: string[] | null) => (ids === null ? null : ids.join(''));

describe('moving among the shown presets', () => {
  // Upper case letters are the presets the filter hides; `shown` lists the others in library order.
  it.each([
    // Without a filter every preset is shown: an ordinary move.
    { library: 'abcd', shown: 'abcd', moved: 'a', to: 2, after: 'bcad' },
    { library: 'abcd', shown: 'abcd', moved: 'd', to: 0, after: 'dabc' },
    { library: 'abcd', shown: 'abcd', moved: 'b', to: 3, after: 'acdb' },
    { library: 'abcd', shown: 'abcd', moved: 'c', to: 1, after: 'acbd' },
    // Moving down passes the hidden presets up to the shown one it lands after, and no further.
    { library: 'aXbYc', shown: 'abc', moved: 'a', to: 1, after: 'XbaYc' },
    { library: 'aXbYc', shown: 'abc', moved: 'a', to: 2, after: 'XbYca' },
    // Moving up passes them down to the shown one it lands before.
    { library: 'aXbYc', shown: 'abc', moved: 'c', to: 1, after: 'aXcbY' },
    { library: 'aXbYc', shown: 'abc', moved: 'c', to: 0, after: 'caXbY' },
    // Hidden presets at either end stay there.
    { library: 'XabY', shown: 'ab', moved: 'b', to: 0, after: 'XbaY' },
    { library: 'XabY', shown: 'ab', moved: 'a', to: 1, after: 'XbaY' },
    // A place past either end is that end.
    { library: 'abc', shown: 'abc', moved: 'a', to: 9, after: 'bca' },
    { library: 'abc', shown: 'abc', moved: 'c', to: -4, after: 'cab' },
    // A shown row deleted since takes no place.
    { library: 'ac', shown: 'abc', moved: 'c', to: 0, after: 'ca' },
  ])('$moved to $to of $shown in $library gives $after', ({ library: ids, shown, moved, to, after }) => {
    expect(joined(movedAmongShown(library(ids), [...shown], moved, to))).toBe(after);
  });

  it.each([
    ['the preset is already there', 'abc', 'abc', 'b', 1],
    ['the preset is hidden', 'aXb', 'ab', 'X', 0],
    ['the preset is gone', 'ab', 'abc', 'c', 0],
    ['nothing is shown', 'ab', '', 'a', 0],
  ])('changes nothing when %s', (_name, ids, shown, moved, to) => {
    expect(movedAmongShown(library(ids), [...shown], moved, to)).toBeNull();
  });

  it.each([
    { library: 'abc', shown: 'abc', moved: 'b', step: -1, after: 'bac' },
    { library: 'abc', shown: 'abc', moved: 'b', step: 1, after: 'acb' },
    { library: 'abc', shown: 'abc', moved: 'a', step: -1, after: null },
    { library: 'abc', shown: 'abc', moved: 'c', step: 1, after: null },
    { library: 'aXbYc', shown: 'abc', moved: 'b', step: 1, after: 'aXYcb' },
    { library: 'aXbYc', shown: 'abc', moved: 'b', step: -1, after: 'baXYc' },
    // The last shown row steps no further, whatever is hidden below it.
    { library: 'abX', shown: 'ab', moved: 'b', step: 1, after: null },
    // A deleted neighbour is stepped over as if it had never been shown.
    { library: 'ac', shown: 'abc', moved: 'a', step: 1, after: 'ca' },
    // The shown list's own order does not count: it may predate the moves before this one.
    { library: 'bca', shown: 'abc', moved: 'a', step: -1, after: 'bac' },
  ] as const)('steps $moved by $step among $shown in $library: $after', ({ library: ids, shown, moved, step, after }) => {
    expect(joined(steppedAmongShown(library(ids), [...shown], moved, step))).toBe(after);
  });

  it('leaves the given list alone', () => {
    const given = library('abc');
    const copy = structuredClone(given);
    movedAmongShown(given, ['a', 'b', 'c'], 'a', 2);
    expect(given).toEqual(copy);
  });
});

describe('the library in an answered order', () => {
  it('takes the order and keeps the entries it holds', () => {
    const held = library('abc');
    const ordered = inOrderOf(held, ['c', 'a', 'b']);
    expect(ordered.map((entry) => entry.id)).toEqual(['c', 'a', 'b']);
    expect(ordered[0]).toBe(held[2]);
    expect(held.map((entry) => entry.id)).toEqual(['a', 'b', 'c']);
  });

  it('keeps a preset the order does not name on top, and drops nothing for a name it does not hold', () => {
    expect(inOrderOf(library('nab'), ['b', 'a']).map((entry) => entry.id)).toEqual(['n', 'b', 'a']);
    expect(inOrderOf(library('ab'), ['b', 'gone', 'a']).map((entry) => entry.id)).toEqual(['b', 'a']);
  });
});

describe('where a dragged row lands', () => {
  // Three rows 30 tall, 40 apart: their middles at 15, 55 and 95.
  const geometry = { count: 3, rowHeight: 30, pitch: 40 };

  it.each([
    [-50, 0],
    [0, 0],
    [15, 0],
    [16, 1],
    [54, 1],
    [56, 2],
    [96, 3],
    [400, 3],
  ])('y %d is in gap %d', (y, slot) => {
    expect(slotAt(y, geometry)).toBe(slot);
  });

  it('lands in the only gap of an empty list', () => {
    expect(slotAt(100, { count: 0, rowHeight: 30, pitch: 40 })).toBe(0);
  });

  it.each([
    // Row 1 dragged: the gaps above and below it leave it where it is.
    [1, 0, 0],
    [1, 1, 1],
    [1, 2, 1],
    [1, 3, 2],
    [0, 3, 2],
    [2, 0, 0],
  ])('row %d dropped into gap %d goes to place %d', (from, slot, to) => {
    expect(dropIndex(from, slot)).toBe(to);
  });

  it('needs a few pixels of travel before a press becomes a drag', () => {
    expect(dragStarted(0, 0)).toBe(false);
    expect(dragStarted(3, 3)).toBe(false);
    expect(dragStarted(0, 5)).toBe(true);
    expect(dragStarted(-4, -4)).toBe(true);
  });

  it.each([
    // An area from 100 to 500 on screen: 36 pixel zones at both edges.
    ['the middle', 300, 0],
    ['just outside the top zone', 136, 0],
    ['inside the top zone', 118, -7],
    ['at the top edge', 100, -EDGE_SCROLL_MOST_PX],
    ['above the area', 20, -EDGE_SCROLL_MOST_PX],
    ['just outside the bottom zone', 464, 0],
    ['inside the bottom zone', 482, 7],
    ['below the area', 900, EDGE_SCROLL_MOST_PX],
  ])('a drag at %s scrolls by %d', (_name, y, step) => {
    expect(edgeScrollStep(y as number, 100, 500)).toBe(step);
  });

  it('keeps the middle of a small area still, and scrolls nothing in an area with no height', () => {
    expect(edgeScrollStep(50, 0, 100)).toBe(0);
    expect(edgeScrollStep(10, 0, 100)).toBeLessThan(0);
    expect(edgeScrollStep(5, 5, 5)).toBe(0);
  });
});
