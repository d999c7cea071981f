/**
 * The row that can be reached with Tab: the one focused last while it is shown, else the active
 * preset's, else the first.
 */
export function listTabStop(shown: readonly { id: string }[], focusedId: string | null, activeId: string | null): string | null {
  for (const wanted of [focusedId, activeId]) {
    if (wanted !== null && shown.some((entry) => entry.id === wanted)) return wanted;
  }
  return shown[0]?.id ?? null;
}

/** Where Up, Down, Home and End go from a row of the shown list; the ends stay where they are. */
export function steppedRowId(shownIds: readonly string[], fromId: string, key: 'ArrowUp' | 'ArrowDown' | 'Home' | 'End'): string | null {
  if (shownIds.length === 0) return null;
  if (key === 'Home') return shownIds[0]!;
  if (key === 'End') return shownIds[shownIds.length - 1]!;
  const at = shownIds.indexOf(fromId);
  if (at === -1) return null;
  return shownIds[at + (key === 'ArrowDown' ? 1 : -1)] ?? null;
}
