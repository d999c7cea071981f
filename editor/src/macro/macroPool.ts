// The switcher's macro pool as the dialog shows it: which slots are used and by what, the question
// before one is overwritten, and the words for what was stored.
import type { MacroSlotRecord } from '../client/records';
import { isJsonObject } from '../util/json';
import { fail, ok, type Result } from '../util/result';
import { MACRO_SLOTS } from './macroChoices';

export interface MacroSlot {
  /** As users count, from 1. */
  slot: number;
  name: string;
  description: string;
  used: boolean;
}

function slotOf(record: MacroSlotRecord): MacroSlot {
  return { slot: record.index + 1, name: record.name, description: record.description, used: record.used };
}

function isSlotRecord(value: unknown): value is MacroSlotRecord {
  return (
    isJsonObject(value) &&
    Number.isInteger(value.index) &&
    (value.index as number) >= 0 &&
    typeof value.name === 'string' &&
    typeof value.description === 'string' &&
    typeof value.used === 'boolean'
  );
}

/** The answer of GET switcher/macros, checked slot by slot. */
export function readMacroPool(answer: unknown): Result<MacroSlot[]> {
  const listed = isJsonObject(answer) ? answer.macros : undefined;
  if (!Array.isArray(listed)) return fail('The service answered without a list of macros');
  const bad = listed.findIndex((entry) => !isSlotRecord(entry));
  if (bad >= 0) return fail(`The service's macro list holds an entry it does not explain (number ${bad + 1})`);
  return ok((listed as MacroSlotRecord[]).map(slotOf));
}

/** A stored slot's new properties, as the service answered them. */
export function readStoredSlot(answer: unknown): Result<MacroSlot> {
  return isSlotRecord(answer) ? ok(slotOf(answer)) : fail('The service stored the macro but did not say what the slot now holds');
}

export function slotIn(pool: readonly MacroSlot[] | null, slot: number): MacroSlot | null {
  return pool?.find((entry) => entry.slot === slot) ?? null;
}

/** How many slots to offer: the pool's when known (a switcher says how many it has), else the usual 100. */
export function slotCount(pool: readonly MacroSlot[] | null): number {
  if (pool === null || pool.length === 0) return MACRO_SLOTS;
  return Math.min(MACRO_SLOTS, Math.max(...pool.map((entry) => entry.slot)));
}

/** "5: Wide shot" for a used slot, "5 (empty)" for a free one, "5" while the pool is not known. */
export function slotLabel(slot: number, pool: readonly MacroSlot[] | null): string {
  const entry = slotIn(pool, slot);
  if (entry === null) return String(slot);
  if (!entry.used) return `${slot} (empty)`;
  return entry.name === '' ? `${slot}: (no name)` : `${slot}: ${entry.name}`;
}

/** Where a new macro goes when the user has not chosen: the first free slot, else the first. */
export function firstFreeSlot(pool: readonly MacroSlot[]): number {
  return pool.find((entry) => !entry.used)?.slot ?? 1;
}

/**
 * The question before an overwrite: about the slot as the pool shows it, or in the service's words
 * when it refused a slot the page did not know to be used.
 */
export function replaceQuestion(slot: number, entry: MacroSlot | null, serviceSentence: string | null): string {
  const held = entry?.used ? (entry.name === '' ? `Slot ${slot} holds a macro.` : `Slot ${slot} holds "${entry.name}".`) : null;
  const told = held ?? serviceSentence ?? `Slot ${slot} holds a macro.`;
  return `${told} Replace it?`;
}

export function storedText(stored: MacroSlot): string {
  return `Stored "${stored.name}" in slot ${stored.slot} of the switcher.`;
}
