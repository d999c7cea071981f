// Which SuperSource engines show a preset on air, from the Companion status the frame keeps.

export interface LiveLists {
  dualEngine: boolean;
  verifiedPresetIds: readonly string[];
  verifiedPresetIdsBySuperSource: Readonly<Record<string, readonly string[]>>;
}

function secondEngineList(lists: LiveLists): readonly string[] {
  return lists.verifiedPresetIdsBySuperSource['1'] ?? [];
}

/** Live on SuperSource 1 through the plain list, or on SuperSource 2 while both engines exist. */
export function isLive(id: string, lists: LiveLists): boolean {
  return lists.verifiedPresetIds.includes(id) || (lists.dualEngine && secondEngineList(lists).includes(id));
}

/** The engine numbers (1, 2) whose live list holds the preset; only asked while both engines exist. */
export function liveEngineNumbers(id: string, lists: LiveLists): number[] {
  const first = lists.verifiedPresetIdsBySuperSource['0'] ?? lists.verifiedPresetIds;
  const numbers: number[] = [];
  if (first.includes(id)) numbers.push(1);
  if (secondEngineList(lists).includes(id)) numbers.push(2);
  return numbers;
}

/** "On SuperSource 1, 2", shown only while dual engine holds and the preset is live somewhere. */
export function liveNote(id: string, lists: LiveLists): string | null {
  if (!lists.dualEngine) return null;
  if (!lists.verifiedPresetIds.includes(id) && !secondEngineList(lists).includes(id)) return null;
  const numbers = liveEngineNumbers(id, lists);
  return numbers.length === 0 ? null : `On SuperSource ${numbers.join(', ')}`;
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

/**
 * The status poll hands in new lists every 500 ms even when nothing went on or off air; views that
 * show the marks compare the contents so that an unchanged answer redraws nothing.
 */
export function sameLiveLists(a: LiveLists, b: LiveLists): boolean {
  if (a.dualEngine !== b.dualEngine || !sameIds(a.verifiedPresetIds, b.verifiedPresetIds)) return false;
  const keysA = Object.keys(a.verifiedPresetIdsBySuperSource);
  const keysB = Object.keys(b.verifiedPresetIdsBySuperSource);
  return (
    keysA.length === keysB.length &&
    keysA.every((key) => {
      const other = b.verifiedPresetIdsBySuperSource[key];
      return other !== undefined && sameIds(a.verifiedPresetIdsBySuperSource[key]!, other);
    })
  );
}
