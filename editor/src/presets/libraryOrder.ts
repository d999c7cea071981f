import type { PresetSummary } from '../client/records';

// The library's display order. New presets go to the top, a changed one keeps its place, a deleted
// one leaves; the list is never sorted. Every rule answers a new list and leaves the given one
// alone, so a panel can tell a changed library by its identity.

/** A created, captured or imported preset. */
export function withNewOnTop(library: readonly PresetSummary[], summary: PresetSummary): PresetSummary[] {
  return [summary, ...library.filter((entry) => entry.id !== summary.id)];
}

/** An updated or renamed preset: its entry is replaced, in its place; an unknown id changes nothing. */
export function withReplaced(library: readonly PresetSummary[], summary: PresetSummary): PresetSummary[] {
  return library.map((entry) => (entry.id === summary.id ? summary : entry));
}

export function without(library: readonly PresetSummary[], id: string): PresetSummary[] {
  return library.filter((entry) => entry.id !== id);
}
