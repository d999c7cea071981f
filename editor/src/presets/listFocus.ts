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

export type RowStep = 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'PageUp' | 'PageDown';

/**
 * Where a key goes from a row of the shown list: Up and Down one row, Page Up and Page Down
 * `pageRows` rows (a view's worth) but no further than the ends, Home and End to the ends. Up and
 * Down at an end stay where they are.
 */
export function steppedRowId(shownIds: readonly string[], fromId: string, key: RowStep, pageRows = 1): string | null {
  if (shownIds.length === 0) return null;
  if (key === 'Home') return shownIds[0]!;
  if (key === 'End') return shownIds[shownIds.length - 1]!;
  const at = shownIds.indexOf(fromId);
  if (at === -1) return null;
  if (key === 'PageUp') return shownIds[Math.max(0, at - pageRows)]!;
  if (key === 'PageDown') return shownIds[Math.min(shownIds.length - 1, at + pageRows)]!;
  return shownIds[at + (key === 'ArrowDown' ? 1 : -1)] ?? null;
}
