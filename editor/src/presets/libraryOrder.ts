import type { PresetSummary } from '../client/records';

// The library's order, which the service keeps too. New presets go to the top, a changed one keeps
// its place, a deleted one leaves, a moved one goes where the user put it; the list is never sorted.
// Every rule answers a new list and leaves the given one alone, so a panel can tell a changed
// library by its identity.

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

/**
 * The library's ids after `movedId` goes to place `toIndex` among the shown presets: those of
 * `shownIds` (the ones the filter lets through), taken in library order, since a view's list may
 * predate the moves before this one. The moved preset passes only the hidden presets that lie
 * among the shown ones it passes: moving down, it lands right after the shown preset that now comes
 * before it; moving up, right before the one that now comes after it. Every other preset keeps its
 * place relative to the rest. Null when nothing would change (the preset is not shown, or already
 * there); a place past either end is that end.
 */
export function movedAmongShown(library: readonly PresetSummary[], shownIds: readonly string[], movedId: string, toIndex: number): string[] | null {
  const ids = library.map((entry) => entry.id);
  const shown = stillStored(ids, shownIds);
  const from = shown.indexOf(movedId);
  if (from < 0) return null;
  const to = Math.min(Math.max(Math.trunc(toIndex), 0), shown.length - 1);
  if (to === from) return null;
  const rest = ids.filter((id) => id !== movedId);
  const at = rest.indexOf(shown[to]!);
  rest.splice(to > from ? at + 1 : at, 0, movedId);
  return rest;
}

/** One place up (-1) or down (1) among the shown presets; null at that end of them. */
export function steppedAmongShown(library: readonly PresetSummary[], shownIds: readonly string[], movedId: string, step: 1 | -1): string[] | null {
  const shown = stillStored(
    library.map((entry) => entry.id),
    shownIds,
  );
  const index = shown.indexOf(movedId);
  if (index < 0) return null;
  const to = index + step;
  return to < 0 || to >= shown.length ? null : movedAmongShown(library, shown, movedId, to);
}

// The shown presets in library order; one the view showed but deleted since takes no place.
function stillStored(ids: readonly string[], shownIds: readonly string[]): string[] {
  const shown = new Set(shownIds);
  return ids.filter((id) => shown.has(id));
}

/**
 * The library put in the order of `ids`, as the service answered a move. Entries the order does not
 * name (a preset created while the move was on its way) stay on top, as new ones go there.
 */
export function inOrderOf(library: readonly PresetSummary[], ids: readonly string[]): PresetSummary[] {
  const place = new Map(ids.map((id, index) => [id, index]));
  const unnamed = library.filter((entry) => !place.has(entry.id));
  const named = library.filter((entry) => place.has(entry.id)).sort((a, b) => place.get(a.id)! - place.get(b.id)!);
  return [...unnamed, ...named];
}
