import { describe, expect, it } from 'vitest';
import { acceptsTyped, rangeText } from '../../src/widgets/NumberField';

describe('typed values', () => {
  const size = { min: 70, max: 1000 };
  it.each([
    ['400', size, 400],
    ['70', size, 70],
    ['1000', size, 1000],
    ['69', size, null],
    ['1001', size, null],
    ['0', size, null],
    ['', size, null],
    ['-', size, null],
    ['-9999', undefined, -9999],
    ['2.5', undefined, 2.5],
  ] as const)('%s within %o is taken as %s', (text, accept, taken) => {
    expect(acceptsTyped(text, accept)).toBe(taken);
  });
});

describe('the range a refused value is told', () => {
  it.each([
    [{ min: 70, max: 1000 }, '70 to 1000'],
    [{ min: -4800, max: 4800 }, '-4800 to 4800'],
    [{ min: 0.01, max: Number.POSITIVE_INFINITY }, '0.01 or more'],
    [{ max: 5 }, '5 or less'],
    [{}, undefined],
  ])('%o reads %s', (range, text) => {
    expect(rangeText(range)).toBe(text);
  });
});
