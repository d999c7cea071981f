import { runInNewContext } from 'node:vm';
import { describe, expect, it } from 'vitest';
import { asciiOnly } from '../../scripts/asciiScripts';

describe('writing a script in ASCII alone', () => {
  it.each<[string, string]>([
    ['a string', '\'Version …\' + "×"'],
    ['a template with a value in it', '`${1 + 1} ✓ ’`'],
    ['a character beyond the first plane, as its two halves', "'𝒳'.length + '𝒳'"],
    ['a regular expression', "/[·⌘]/.test('a ⌘ b')"],
    ['a name', 'const café = 1; café + 1'],
    ['a comment', '/* ↩ */ 7'],
  ])('keeps the meaning of %s', (_case, code) => {
    const written = asciiOnly(code);
    expect([...written].filter((c) => c.charCodeAt(0) > 0x7f)).toEqual([]);
    expect(runInNewContext(written)).toEqual(runInNewContext(code));
  });

  it('leaves a script already in ASCII as it is', () => {
    expect(asciiOnly("const a = '\\u2026';")).toBe("const a = '\\u2026';");
  });
});
