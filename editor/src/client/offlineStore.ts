import { deepCopy } from '../util/clone';
import { isJsonObject, parseJson } from '../util/json';
import { fail, messageOf, ok, type Result } from '../util/result';
import type { PresetContent, PresetRecord } from './records';

/** Presets drawn and kept while the service cannot be reached; never moved to the service later. */
export const OFFLINE_PRESETS_KEY = 'orvanta.offline-presets';
export const PRESET_NOT_FOUND = 'Preset not found';

/** The page's local storage, or a stand-in in tests. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** In library order. A missing key, text that is not JSON, or JSON that is not a list reads as empty. */
export function readOfflinePresets(storage: KeyValueStorage): PresetRecord[] {
  let text: string | null;
  try {
    text = storage.getItem(OFFLINE_PRESETS_KEY);
  } catch {
    return [];
  }
  if (text === null) return [];
  const parsed = parseJson(text);
  if (!parsed.ok || !Array.isArray(parsed.value)) return [];
  // Only this Editor writes records here, but an element that is not one (an older build, a hand
  // edit) would otherwise break every offline read of the library; it is left out.
  return parsed.value.filter((element): element is PresetRecord => isJsonObject(element));
}

/**
 * Reads, changes and writes the store in one step with no wait in between, so concurrent offline
 * changes never lose one another's writes. A failed write (storage full) leaves the old value.
 */
export function changeOfflinePresets<T>(
  storage: KeyValueStorage,
  change: (records: PresetRecord[]) => Result<{ records: PresetRecord[]; value: T }>,
): Result<T> {
  const changed = change(readOfflinePresets(storage));
  if (!changed.ok) return changed;
  try {
    storage.setItem(OFFLINE_PRESETS_KEY, JSON.stringify(changed.value.records));
  } catch (error) {
    return fail(messageOf(error));
  }
  return ok(changed.value.value);
}

const GRID_MEMBERS = ['widescreenGridSubdivisions', 'squareGridSubdivisions', 'squareGrid'] as const;

function givenGridMembers(content: PresetContent): Partial<PresetRecord> {
  const members: Partial<PresetRecord> = {};
  for (const name of GRID_MEMBERS) {
    if (content[name] !== undefined) (members as Record<string, unknown>)[name] = content[name];
  }
  return members;
}

export function newOfflineRecord(content: PresetContent, id: string, now: Date): PresetRecord {
  const time = now.toISOString();
  const record: PresetRecord = {
    schemaVersion: 1,
    id,
    name: content.name.trim(),
    createdAt: time,
    updatedAt: time,
    source: { mode: 'mock', productIdentifier: 'Offline editor', apiVersion: null },
    ...givenGridMembers(content),
    superSource: deepCopy(content.superSource),
  };
  if (content.motion !== undefined) record.motion = deepCopy(content.motion);
  return record;
}

/** Keeps every stored member; the given ones replace theirs, and without a motion the stored one stays. */
export function updatedOfflineRecord(stored: PresetRecord, content: PresetContent, now: Date): PresetRecord {
  const record: PresetRecord = {
    ...stored,
    name: content.name.trim(),
    updatedAt: now.toISOString(),
    ...givenGridMembers(content),
    superSource: deepCopy(content.superSource),
  };
  if (content.motion !== undefined) record.motion = deepCopy(content.motion);
  return record;
}

export const OFFLINE_ORDER_MISMATCH = 'The new order must name every preset of the library once';

/** The records in the order of `ids`, which must name each of them once, as the service asks. */
export function offlineRecordsInOrder(records: readonly PresetRecord[], ids: readonly string[]): Result<PresetRecord[]> {
  const byId = new Map(records.map((record) => [record.id, record]));
  if (ids.length !== byId.size || new Set(ids).size !== ids.length) return fail(OFFLINE_ORDER_MISMATCH);
  const ordered: PresetRecord[] = [];
  for (const id of ids) {
    const record = byId.get(id);
    if (record === undefined) return fail(OFFLINE_ORDER_MISMATCH);
    ordered.push(record);
  }
  return ok(ordered);
}
