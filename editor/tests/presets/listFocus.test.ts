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
  ] as const)('%s', (_name, from, key, expected) => {
    expect(steppedRowId(['a', 'b', 'c'], from, key)).toBe(expected);
  });
});
