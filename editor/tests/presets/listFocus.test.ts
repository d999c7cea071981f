import { describe, expect, it } from 'vitest';
import { listTabStop, steppedRowId } from '../../src/presets/listFocus';

describe('the preset list in the tab order', () => {
  const shown = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  it.each([
    ['the row focused last', 'b', 'c', 'b'],
    ['the active preset when no shown row was focused', null, 'c', 'c'],
    ['the active preset when the focused row is filtered out', 'gone', 'c', 'c'],
    ['the first row when neither is shown', 'gone', 'also-gone', 'a'],
    ['the first row with nothing focused or active', null, null, 'a'],
  ])('is %s', (_name, focused, active, expected) => {
    expect(listTabStop(shown, focused, active)).toBe(expected);
  });

  it('is nothing in an empty list', () => {
    expect(listTabStop([], 'a', 'a')).toBeNull();
  });

  it.each([
    ['Down', 'a', 'ArrowDown', 'b'],
    ['Up', 'b', 'ArrowUp', 'a'],
    ['Down from the last stays', 'c', 'ArrowDown', null],
    ['Up from the first stays', 'a', 'ArrowUp', null],
    ['Home', 'c', 'Home', 'a'],
    ['End', 'a', 'End', 'c'],
    ['Down from a row no longer shown', 'gone', 'ArrowDown', null],
    ['Page Down with a page of one row', 'a', 'PageDown', 'b'],
  ] as const)('%s', (_name, from, key, expected) => {
    expect(steppedRowId(['a', 'b', 'c'], from, key)).toBe(expected);
  });

  it.each([
    ['Page Down a page of three', 'b', 'PageDown', 'e'],
    ['Page Down near the end stops at the last', 'f', 'PageDown', 'g'],
    ['Page Down at the last stays on it', 'g', 'PageDown', 'g'],
    ['Page Up a page of three', 'f', 'PageUp', 'c'],
    ['Page Up near the top stops at the first', 'b', 'PageUp', 'a'],
    ['Page Up from a row no longer shown', 'gone', 'PageUp', null],
    ['Down still one row', 'b', 'ArrowDown', 'c'],
  ] as const)('%s', (_name, from, key, expected) => {
    expect(steppedRowId(['a', 'b', 'c', 'd', 'e', 'f', 'g'], from, key, 3)).toBe(expected);
  });
});
