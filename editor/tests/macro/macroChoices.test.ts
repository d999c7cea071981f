import { describe, expect, it } from 'vitest';
import {
  choicesProblem,
  initialMacroChoices,
  macroFileName,
  macroNameOf,
  macroQuery,
  macroStoreBody,
  sizeKey,
  type MacroChoices,
} from '../../src/macro/macroChoices';

const base: MacroChoices = { engine: 0, from: 'switcher', slot: 5, name: 'Wide shot', switcherFrameRate: '50', animationRate: '25' };

describe('the first choices', () => {
  it.each([
    ['a short name, one engine, a known rate', 'Wide', 0, 30, { name: 'Wide', engine: 0, switcherFrameRate: '30', animationRate: '30' }],
    ['the second engine in use', 'Two', 1, 50, { engine: 1, switcherFrameRate: '50', animationRate: '50' }],
    ['the show rate not yet read', 'Wide', 0, null, { switcherFrameRate: '', animationRate: '' }],
    ['a name past 63 bytes, cut between characters', `${'x'.repeat(62)}€€`, 0, 30, { name: 'x'.repeat(62) }],
  ])('%s', (_label, presetName, engine, rate, expected) => {
    const choices = initialMacroChoices(presetName, engine, rate);
    expect(choices).toMatchObject({ from: 'switcher', slot: 1, ...expected });
  });

  it('cuts names as the service does, never inside a character', () => {
    expect(macroNameOf('x'.repeat(63))).toBe('x'.repeat(63));
    expect(macroNameOf('x'.repeat(64))).toBe('x'.repeat(63));
    expect(macroNameOf(`${'x'.repeat(61)}é`)).toBe(`${'x'.repeat(61)}é`);
    expect(macroNameOf(`${'x'.repeat(62)}é`)).toBe('x'.repeat(62));
  });
});

describe('what keeps the choices from being sent', () => {
  it.each([
    ['nothing', {}, null],
    ['a blank name', { name: '  ' }, 'needs a name'],
    ['a name of 64 bytes', { name: 'é'.repeat(32) }, 'at most 63 bytes; this one has 64'],
    ['slot 0', { slot: 0 }, 'from 1 to 100'],
    ['slot 101', { slot: 101 }, 'from 1 to 100'],
    ['a switcher rate of 0', { switcherFrameRate: '0' }, "switcher's frame rate"],
    ['a switcher rate of 241', { switcherFrameRate: '241' }, "switcher's frame rate"],
    ['a fractional switcher rate', { switcherFrameRate: '59.94' }, "switcher's frame rate"],
    ['a blank switcher rate (the service decides)', { switcherFrameRate: '' }, null],
    ['an animation rate of 61', { animationRate: '61' }, 'animation rate'],
    ['an animation rate of 0', { animationRate: '0' }, 'animation rate'],
    ['an animation rate in words', { animationRate: 'ten' }, 'animation rate'],
  ])('%s', (_label, change, says) => {
    const problem = choicesProblem({ ...base, ...change });
    if (says === null) expect(problem).toBeNull();
    else expect(problem).toContain(says);
  });
});

describe('what the service is told', () => {
  it.each([
    [
      'every choice, the slot as the switcher counts',
      base,
      'superSourceId=0&from=switcher&index=4&name=Wide+shot&switcherFrameRate=50&animationRate=25',
      { superSourceId: 0, from: 'switcher', index: 4, name: 'Wide shot', switcherFrameRate: 50, animationRate: 25 },
    ],
    [
      'a preset to start from, names that need escaping',
      { ...base, engine: 1, from: 'p/1?x', slot: 100, name: 'A & <B>' },
      'superSourceId=1&from=p%2F1%3Fx&index=99&name=A+%26+%3CB%3E&switcherFrameRate=50&animationRate=25',
      { superSourceId: 1, from: 'p/1?x', index: 99, name: 'A & <B>', switcherFrameRate: 50, animationRate: 25 },
    ],
    [
      'blank rates left to the service',
      { ...base, switcherFrameRate: '', animationRate: ' ' },
      'superSourceId=0&from=switcher&index=4&name=Wide+shot',
      { superSourceId: 0, from: 'switcher', index: 4, name: 'Wide shot' },
    ],
  ])('%s', (_label, choices, query, body) => {
    expect(macroQuery(choices)).toBe(query);
    expect(macroStoreBody(choices, false)).toEqual({ ...body, replace: false });
    expect(macroStoreBody(choices, true)).toEqual({ ...body, replace: true });
  });
});

describe('when the counts are read again', () => {
  it.each([
    ['the engine', { engine: 1 }, true],
    ['the start', { from: 'p-2' }, true],
    ['the switcher rate', { switcherFrameRate: '60' }, true],
    ['the animation rate', { animationRate: '10' }, true],
    ['the slot', { slot: 9 }, false],
    ['the name', { name: 'Other' }, false],
  ])('%s changes them: %s', (_label, change, changes) => {
    expect(sizeKey({ ...base, ...change }) !== sizeKey(base)).toBe(changes);
  });
});

describe("the saved file's name", () => {
  it.each([
    ['Wide shot', 5, 'Wide-shot-slot-5.xml'],
    ['  «Über» / two ', 12, 'ber-two-slot-12.xml'],
    ['€€', 1, 'macro-slot-1.xml'],
  ])('%s in slot %i is %s', (name, slot, file) => {
    expect(macroFileName({ ...base, name, slot })).toBe(file);
  });
});
