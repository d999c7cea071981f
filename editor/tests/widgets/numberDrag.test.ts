import { describe, expect, it } from 'vitest';
import { draggedValueText, precisionOf, stepOf, stepsTravelled } from '../../src/widgets/numberDrag';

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
