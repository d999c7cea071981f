import { describe, expect, it } from 'vitest';
import { canonicalJson } from '../../src/util/canonicalJson';

describe('canonicalJson', () => {
  it('writes canonical JSON compact with members sorted at every depth', () => {
    expect(canonicalJson({ b: 1, a: { d: [3, { z: 1, y: 2 }], c: null } })).toBe('{"a":{"c":null,"d":[3,{"y":2,"z":1}]},"b":1}');
  });
});
