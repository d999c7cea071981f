import { describe, expect, it } from 'vitest';
import { gridLinePositions, moveGuides, resizeGuides } from '../../../src/layout/stage/guides';
import { sourceLabel } from '../../../src/layout/stage/labels';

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
    const names = new Map([
      [1, 'CAM1'],
      [2, ''],
    ]);
    expect([0, 1, 2, 7].map((id) => sourceLabel(id, names))).toEqual(['BLACK', 'CAM1', 'IN 2', 'IN 7']);
  });
});
