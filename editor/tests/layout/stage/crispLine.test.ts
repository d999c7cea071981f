import { describe, expect, it } from 'vitest';
import { crispLine } from '../../../src/layout/stage/crispLine';

/** The device pixels the drawn line covers, from its first edge to its last. */
function coverage(at: number, scale: number): [number, number] {
  const { at: centre, width } = crispLine(at, scale);
  return [(centre - width / 2) * scale, (centre + width / 2) * scale];
}

describe('crisp lines', () => {
  it.each([
    { at: 60, scale: 1, covers: [60, 61] },
    { at: 60, scale: 2, covers: [119, 121] },
    { at: 60, scale: 0.5, covers: [30, 31] },
    { at: 160, scale: 472 / 960, covers: [78, 79] },
    { at: 33.75, scale: 1280 / 960, covers: [45, 46] },
    { at: 300, scale: 3, covers: [899, 902] },
  ])('a line at $at with $scale device pixels per stage pixel covers whole pixels $covers', ({ at, scale, covers }) => {
    const [from, to] = coverage(at, scale);
    expect(from).toBeCloseTo(covers[0]!, 9);
    expect(to).toBeCloseTo(covers[1]!, 9);
  });

  it('moves a line by less than one device pixel', () => {
    for (const scale of [0.37, 0.5, 1, 1.25, 2, 2.6]) {
      for (let at = 0; at <= 960; at += 13.7) {
        expect(Math.abs(crispLine(at, scale).at - at) * scale).toBeLessThanOrEqual(0.5 + 1e-9);
      }
    }
  });

  it('leaves a line alone when the scale is unknown', () => {
    expect(crispLine(60, 0)).toEqual({ at: 60, width: 1 });
    expect(crispLine(60, Number.NaN)).toEqual({ at: 60, width: 1 });
  });
});
