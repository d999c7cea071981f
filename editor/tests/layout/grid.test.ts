import { describe, expect, it } from 'vitest';
import {
  adoptGridSettings,
  defaultGridSettings,
  gridColumns,
  gridRows,
  gridSubdivisionsInUse,
  handleEdges,
  nearestSnapEdge,
  snapMove,
  snapResize,
  snapToGrid,
  subdivisionSliderRange,
  type Edge,
  type GridSettings,
  type StageRect,
} from '../../src/layout';

const edges = (...names: Edge[]) => new Set<Edge>(names);

function expectRect(actual: StageRect, expected: StageRect): void {
  for (const key of ['left', 'top', 'width', 'height'] as const) expect(actual[key]).toBeCloseTo(expected[key], 9);
}

describe('grid counts', () => {
  it.each([
    ['16:9 grid at 16', { widescreenGridSubdivisions: 16, squareGridSubdivisions: 32, squareGrid: false }, 16, 16],
    ['16:9 grid at 7', { widescreenGridSubdivisions: 7, squareGridSubdivisions: 16, squareGrid: false }, 7, 7],
    ['square grid at 16', { widescreenGridSubdivisions: 20, squareGridSubdivisions: 16, squareGrid: true }, 16, 9],
    ['square grid at 64', { widescreenGridSubdivisions: 20, squareGridSubdivisions: 64, squareGrid: true }, 64, 36],
  ])('%s', (_name, grid: GridSettings, columns, rows) => {
    const inUse = gridSubdivisionsInUse(grid);
    expect(gridColumns(grid, inUse)).toBe(columns);
    expect(gridRows(grid, inUse)).toBe(rows);
  });

  it('defaults to the 16:9 grid at 16', () => {
    expect(defaultGridSettings()).toEqual({ widescreenGridSubdivisions: 16, squareGridSubdivisions: 16, squareGrid: false });
  });

  it.each([
    [true, { min: 16, max: 64, step: 16 }],
    [false, { min: 6, max: 64, step: 1 }],
  ])('the slider range with the square grid %s', (square, range) => {
    expect(subdivisionSliderRange(square)).toEqual(range);
  });
});

describe('snapToGrid', () => {
  it.each([
    [30, 960, 16, 60],
    [29, 960, 16, 0],
    [-30, 960, 16, 0],
    [-31, 960, 16, -60],
    [500, 540, 9, 480],
    [1000, 960, 16, 1020],
  ])('snapToGrid(%f, %i, %i) is %f', (value, extent, divisions, expected) => {
    expect(snapToGrid(value, extent, divisions)).toBeCloseTo(expected, 9);
  });
});

describe('snapMove', () => {
  it.each([
    [
      'left edge 10 right of a line, right edge 10 left of one: the left edge wins',
      { left: 70, top: 60, width: 100, height: 50 },
      { left: 60, top: 67.5, width: 100, height: 50 },
    ],
    ['the nearer right edge wins', { left: 75, top: 67.5, width: 100, height: 67.5 }, { left: 80, top: 67.5, width: 100, height: 67.5 }],
    ['the nearer bottom edge wins', { left: 0, top: 10, width: 60, height: 55 }, { left: 0, top: 12.5, width: 60, height: 55 }],
  ])('%s', (_name, rect, expected) => {
    expectRect(snapMove(rect, 960, 540, 16, 16), expected);
  });
});

describe('nearestSnapEdge', () => {
  const rect = { left: 70, top: 40, width: 160, height: 90 };
  it.each([
    ['no moving edge', edges(), null],
    ['only the right edge', edges('right'), 'right'],
    ['bottom is nearer than right', edges('right', 'bottom'), 'bottom'],
    ['top is nearer than left', edges('left', 'top'), 'top'],
    ['left beats top only when strictly nearer', edges('top', 'left'), 'top'],
  ])('%s', (_name, moving, expected) => {
    expect(nearestSnapEdge(rect, 960, 540, 16, moving, 16)).toBe(expected);
  });

  it('keeps the earlier candidate on a tie', () => {
    // left is 10 off a line, right is 10 off one: left comes first in the fixed order.
    expect(nearestSnapEdge({ left: 70, top: 0, width: 100, height: 10 }, 960, 540, 16, edges('right', 'left'), 16)).toBe('left');
  });
});

describe('snapResize', () => {
  const aspect = 16 / 9;
  it.each([
    [
      'bottom-right corner snapping its bottom edge',
      { left: 70, top: 40, width: 160, height: 90 },
      edges('right', 'bottom'),
      { left: 70, top: 40, width: 95 * aspect, height: 95 },
    ],
    [
      'top-left corner snapping its top edge keeps the bottom right corner',
      { left: 70, top: 40, width: 160, height: 90 },
      edges('left', 'top'),
      { left: 230 - 96.25 * aspect, top: 33.75, width: 96.25 * aspect, height: 96.25 },
    ],
    [
      'top-left corner snapping its left edge keeps the bottom right corner',
      { left: 62, top: 40, width: 160, height: 90 },
      edges('left', 'top'),
      { left: 60, top: 130 - 162 / aspect, width: 162, height: 162 / aspect },
    ],
    [
      'a single edge only moves that edge',
      { left: 70, top: 40, width: 160, height: 90 },
      edges('right'),
      { left: 70, top: 40, width: 170, height: 90 },
    ],
    ['no moving edge leaves the rectangle', { left: 70, top: 40, width: 160, height: 90 }, edges(), { left: 70, top: 40, width: 160, height: 90 }],
    ['a collapsed edge keeps one pixel', { left: 59.8, top: 40, width: 0.1, height: 90 }, edges('left'), { left: 60, top: 40, width: 1, height: 90 }],
  ])('%s', (_name, rect, moving, expected) => {
    expectRect(snapResize(rect, 960, 540, 16, moving, 16), expected);
  });
});

describe('handleEdges', () => {
  it.each([
    ['tl', ['left', 'top']],
    ['mt', ['top']],
    ['tr', ['right', 'top']],
    ['ml', ['left']],
    ['mr', ['right']],
    ['bl', ['left', 'bottom']],
    ['mb', ['bottom']],
    ['br', ['right', 'bottom']],
    ['mtr', []],
    ['toString', []],
  ])('%s moves %j', (handle, expected) => {
    expect([...handleEdges(handle)].sort()).toEqual([...expected].sort());
  });
});

describe('adoptGridSettings', () => {
  const current: GridSettings = { widescreenGridSubdivisions: 20, squareGridSubdivisions: 32, squareGrid: true };
  it.each([
    ['a preset without grid members keeps everything', {}, current],
    ['only squareGrid true changes nothing', { squareGrid: true }, current],
    ['null members count as absent', { gridSubdivisions: null, widescreenGridSubdivisions: null, squareGrid: false }, current],
    [
      'the older gridSubdivisions 4 gives at least 6',
      { gridSubdivisions: 4 },
      { widescreenGridSubdivisions: 6, squareGridSubdivisions: 32, squareGrid: false },
    ],
    [
      'the older form with squareGrid feeds the square grid',
      { gridSubdivisions: 48, squareGrid: true },
      { widescreenGridSubdivisions: 20, squareGridSubdivisions: 48, squareGrid: true },
    ],
    [
      'explicit members are taken as they come',
      { widescreenGridSubdivisions: 3, squareGridSubdivisions: 100 },
      { widescreenGridSubdivisions: 3, squareGridSubdivisions: 100, squareGrid: false },
    ],
    [
      'only the square member keeps the 16:9 value from the older rule',
      { squareGridSubdivisions: 64 },
      { widescreenGridSubdivisions: 20, squareGridSubdivisions: 64, squareGrid: false },
    ],
  ])('%s', (_name, preset, expected) => {
    expect(adoptGridSettings(current, preset)).toEqual(expected);
  });
});
