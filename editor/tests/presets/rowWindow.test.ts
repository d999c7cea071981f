import { describe, expect, it } from 'vitest';
import { clampScroll, drawnRows, listHeight, OVERSCAN_ROWS, rowRange, rowsPerPage, scrollToShow } from '../../src/presets/rowWindow';

// Rows 50 tall, 4 apart (54 from top to top), in a view 200 tall: three whole rows and a part.
const rows = (count: number) => ({ count, rowHeight: 50, pitch: 54 });
const VIEW = 200;

describe('the rows a long list draws', () => {
  it.each([
    ['an empty list', 0, 0, 0, { start: 0, end: 0 }],
    ['the top of a long list: the rows in view and the overscan below', 5000, 0, 2, { start: 0, end: 4 + 2 }],
    ['a scroll of part of a row: the same rows', 5000, 10, 2, { start: 0, end: 6 }],
    ['the next row at the top: one more below, the first kept in the overscan', 5000, 54, 2, { start: 0, end: 7 }],
    ['the middle: overscan on both sides', 5000, 54 * 1000, 2, { start: 998, end: 1006 }],
    ['a row partly in view at the bottom is drawn', 5000, 54 * 1000 + 10, 0, { start: 1000, end: 1004 }],
    ['the bottom: nothing past the last row', 5000, 54 * 5000, 2, { start: 4994, end: 5000 }],
    ['a negative offset (an elastic scroll) is the top', 5000, -80, 0, { start: 0, end: 4 }],
    ['a list shorter than its view: every row', 3, 500, OVERSCAN_ROWS, { start: 0, end: 3 }],
    ['the default overscan', 5000, 54 * 100, undefined, { start: 100 - OVERSCAN_ROWS, end: 104 + OVERSCAN_ROWS }],
  ])('%s', (_name, count, scrollTop, overscan, expected) => {
    expect(rowRange(scrollTop, VIEW, rows(count), overscan)).toEqual(expected);
  });

  it('draws one row at least in a view with no height yet', () => {
    expect(rowRange(0, 0, rows(10), 0)).toEqual({ start: 0, end: 1 });
  });

  it.each([
    ['no rows', 0, 0],
    ['one row: no gap after it', 1, 50],
    ['three rows', 3, 54 * 2 + 50],
  ])('is %s tall with %s', (_name, count, height) => {
    expect(listHeight(rows(count))).toBe(height);
  });

  it.each([
    ['within the list', 300, 300],
    ['above the top', -5, 0],
    ['past the bottom', 1e9, 54 * 99 + 50 - VIEW],
  ])('scrolls to an offset %s', (_name, scrollTop, expected) => {
    expect(clampScroll(scrollTop, VIEW, rows(100))).toBe(expected);
  });

  it('does not scroll a list shorter than its view', () => {
    expect(clampScroll(40, VIEW, rows(2))).toBe(0);
  });
});

describe('scrolling a row into view', () => {
  it.each([
    ['a row in view stays where it is', 10, 54 * 9, 54 * 9],
    ['a row above the view comes in at the top', 3, 54 * 9, 54 * 3],
    ['a row below the view comes in at the bottom, whole', 20, 0, 54 * 20 + 50 - VIEW],
    ['a row cut by the bottom edge comes in whole', 3, 0, 54 * 3 + 50 - VIEW],
    ['the last row: the end of the list', 99, 0, 54 * 99 + 50 - VIEW],
    ['the first row: the top', 0, 54 * 50, 0],
  ])('%s', (_name, index, scrollTop, expected) => {
    expect(scrollToShow(index, scrollTop, VIEW, rows(100))).toBe(expected);
  });

  it.each([
    ['a view of three whole rows and a part', VIEW, 3],
    ['a view that holds one row exactly', 50, 1],
    ['a view smaller than a row', 20, 1],
    ['a tall view', 54 * 9 + 50, 10],
  ])('Page Up and Down step over %s: %d rows', (_name, height, expected) => {
    expect(rowsPerPage(height, rows(100))).toBe(expected);
  });
});

describe('the rows in the document', () => {
  it.each([
    ['the range alone', { start: 2, end: 5 }, [], [2, 3, 4]],
    ['a kept row inside the range once', { start: 2, end: 5 }, [3], [2, 3, 4]],
    ['a kept row above the range first', { start: 10, end: 12 }, [1], [1, 10, 11]],
    ['kept rows on both sides in order', { start: 10, end: 12 }, [40, 1, -1], [1, 10, 11, 40]],
    ['the same kept row twice once', { start: 0, end: 1 }, [7, 7], [0, 7]],
    ['none for "no row"', { start: 0, end: 0 }, [-1], []],
  ])('%s', (_name, range, kept, expected) => {
    expect(drawnRows(range, kept)).toEqual(expected);
  });
});
