import { describe, expect, it } from 'vitest';
import {
  firstFreeSlot,
  readMacroPool,
  readStoredSlot,
  replaceQuestion,
  slotCount,
  slotIn,
  slotLabel,
  storedText,
  type MacroSlot,
} from '../../src/macro/macroPool';

const record = (index: number, name = '', used = false) => ({ index, name, description: used ? `Orvanta: ${name}` : '', used });
const slot = (number: number, name = '', used = false): MacroSlot => ({
  slot: number,
  name,
  description: used ? `Orvanta: ${name}` : '',
  used,
});

describe("reading the switcher's pool", () => {
  it('counts slots from 1 and keeps names and whether they are used', () => {
    const read = readMacroPool({ macros: [record(0), record(1, 'Go wide', true), record(2, '', true)] });
    expect(read).toEqual({ ok: true, value: [slot(1), slot(2, 'Go wide', true), slot(3, '', true)] });
  });

  it.each([
    ['not an object', [], 'without a list of macros'],
    ['no list', { macros: null }, 'without a list of macros'],
    ['an entry without a name', { macros: [record(0), { index: 1, description: '', used: false }] }, 'number 2'],
    ['a negative index', { macros: [{ ...record(0), index: -1 }] }, 'number 1'],
    ['used as text', { macros: [{ ...record(0), used: 'yes' }] }, 'number 1'],
  ])('fails on an answer that is %s', (_label, answer, says) => {
    const read = readMacroPool(answer);
    expect(read.ok).toBe(false);
    if (!read.ok) expect(read.error).toContain(says);
  });

  it("reads a stored slot's answer, with the counts beside it", () => {
    expect(readStoredSlot({ ...record(4, 'Go wide', true), frames: 13, ops: 120 })).toEqual({ ok: true, value: slot(5, 'Go wide', true) });
    expect(readStoredSlot({ index: 4 }).ok).toBe(false);
  });
});

describe('the slots as the dialog offers them', () => {
  const pool = [slot(1, 'Opening', true), slot(2), slot(3, '', true)];

  it.each([
    ['a used slot with its name', 1, pool, '1: Opening'],
    ['a free slot', 2, pool, '2 (empty)'],
    ['a used slot without a name', 3, pool, '3: (no name)'],
    ['a slot the pool does not list', 50, pool, '50'],
    ['any slot while the pool is not known', 1, null, '1'],
  ])('%s', (_label, number, known, label) => {
    expect(slotLabel(number, known)).toBe(label);
  });

  it.each([
    ['the pool not known', null, 100],
    ['an empty answer', [], 100],
    ['a switcher with 10 slots', Array.from({ length: 10 }, (_, i) => slot(i + 1)), 10],
    ['no more than 100 shown', Array.from({ length: 120 }, (_, i) => slot(i + 1)), 100],
  ])('offers as many slots as %s says', (_label, known, count) => {
    expect(slotCount(known)).toBe(count);
  });

  it('goes to the first free slot, else the first', () => {
    expect(firstFreeSlot(pool)).toBe(2);
    expect(firstFreeSlot([slot(1, 'A', true), slot(2, 'B', true)])).toBe(1);
    expect(slotIn(pool, 3)).toEqual(slot(3, '', true));
    expect(slotIn(null, 3)).toBeNull();
  });
});

describe('the replace question and the words after a store', () => {
  it.each([
    ['a used slot the pool names', 4, slot(4, 'Opening', true), null, 'Slot 4 holds "Opening". Replace it?'],
    ['a used slot without a name', 4, slot(4, '', true), 'ignored', 'Slot 4 holds a macro. Replace it?'],
    [
      "a refusal the page did not expect, in the service's words",
      8,
      null,
      'Macro slot 8 already holds the macro "First".',
      'Macro slot 8 already holds the macro "First". Replace it?',
    ],
    ['no words at all', 8, null, null, 'Slot 8 holds a macro. Replace it?'],
  ])('%s', (_label, number, entry, sentence, question) => {
    expect(replaceQuestion(number, entry, sentence)).toBe(question);
  });

  it('says what was stored where', () => {
    expect(storedText(slot(5, 'Go wide', true))).toBe('Stored "Go wide" in slot 5 of the switcher.');
  });
});
