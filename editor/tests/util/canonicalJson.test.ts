import { describe, expect, it, vi } from 'vitest';
import { canonicalJson, compareCodeUnits, compareText } from '../../src/util/canonicalJson';
import { MAX_FILE_DEPTH, nestsDeeperThan } from '../../src/util/json';

const DEEP = 100_000;

/** `levels` objects, each holding `z` before `a`, with `innermost` at the bottom; built without recursion. */
function deepObject(levels: number, innermost: unknown): unknown {
  let value = innermost;
  for (let i = 0; i < levels; i += 1) value = { z: i, a: value };
  return value;
}

function deepList(levels: number): unknown {
  let value: unknown = [];
  for (let i = 1; i < levels; i += 1) value = [value];
  return value;
}

describe('canonicalJson', () => {
  it('writes canonical JSON compact with members sorted at every depth', () => {
    expect(canonicalJson({ b: 1, a: { d: [3, { z: 1, y: 2 }], c: null } })).toBe('{"a":{"c":null,"d":[3,{"y":2,"z":1}]},"b":1}');
  });

  it.each<[string, unknown, string]>([
    ['a bare number', 7, '7'],
    ['text that needs escaping', 'a "b"\n', '"a \\"b\\"\\n"'],
    ['null', null, 'null'],
    ['an empty list and object', [[], {}], '[[],{}]'],
    ['a list hole or undefined element', [undefined, 1], '[null,1]'],
    ['an undefined member, left out', { b: undefined, a: 1 }, '{"a":1}'],
    ['a member name that needs escaping', { 'x"y': 1 }, '{"x\\"y":1}'],
    ['undefined on its own', undefined, 'null'],
  ])('writes %s as JSON does', (_name, value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });

  it.each<[string, ((a: string, b: string) => number) | undefined, string]>([
    ['by code units unless told, with no locale data made', undefined, '{"B":2,"Z":3,"a":1,"é":4}'],
    ['by code units when told', compareCodeUnits, '{"B":2,"Z":3,"a":1,"é":4}'],
    ['by the pinned locale when told', compareText, '{"a":1,"B":2,"é":4,"Z":3}'],
  ])('sorts member names %s', (_name, order, text) => {
    // Only the locale-aware order may make the page's first Intl object.
    const collator = order === compareText ? null : vi.spyOn(Intl, 'Collator');
    try {
      expect(canonicalJson({ a: 1, B: 2, Z: 3, é: 4 }, order)).toBe(text);
      if (collator) expect(collator).not.toHaveBeenCalled();
    } finally {
      collator?.mockRestore();
    }
  });

  it(`writes a value nested ${DEEP} levels deep, objects and lists alike`, () => {
    expect(canonicalJson(deepList(DEEP))).toBe('['.repeat(DEEP) + ']'.repeat(DEEP));
    // Each level's "a" sorts before its "z", so the text opens every level before it closes any.
    const closings: string[] = [];
    for (let i = 0; i < DEEP; i += 1) closings.push(`,"z":${i}}`);
    expect(canonicalJson(deepObject(DEEP, true))).toBe(`${'{"a":'.repeat(DEEP)}true${closings.join('')}`);
  });
});

describe('nestsDeeperThan', () => {
  it.each<[string, unknown, number, boolean]>([
    ['a plain value', 7, 0, false],
    ['an empty object at the limit', {}, 1, false],
    ['an empty object over the limit', {}, 0, true],
    ['a list within an object at the limit', { a: [1, 'x', null] }, 2, false],
    ['a list within an object over the limit', { a: [1, 'x', null] }, 1, true],
    ['the deepest branch deciding, not the first', [[1], [[[2]]]], 3, true],
    [`a value ${DEEP} levels deep against the file limit`, deepList(DEEP), MAX_FILE_DEPTH, true],
    ['a value at the file limit', deepList(MAX_FILE_DEPTH), MAX_FILE_DEPTH, false],
  ])('%s', (_name, value, limit, deeper) => {
    expect(nestsDeeperThan(value, limit)).toBe(deeper);
  });
});
