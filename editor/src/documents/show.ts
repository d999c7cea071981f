import type { PresetRecord } from '../client/records';
import { deepCopy } from '../util/clone';
import { isJsonObject, parseJsonObject } from '../util/json';
import { fail, ok, type Result } from '../util/result';
import { canonicalJson, compareText } from '../util/canonicalJson';

export const SHOW_EXTENSION = 'orvanta';
export const DEFAULT_SHOW_FILE_NAME = 'orvanta-show.orvanta';

/** The show's name as the window's title shows it: its file's name without the show extension. */
export function showNameOf(path: string | null): string {
  if (!path) return '';
  const name = path.split(/[\\/]/).pop() ?? '';
  const suffix = `.${SHOW_EXTENSION}`;
  return name.toLowerCase().endsWith(suffix) && name.length > suffix.length ? name.slice(0, -suffix.length) : name;
}

export interface ShowSettings {
  frameRateHz: number;
  atemHost: string;
  [member: string]: unknown;
}

export interface ShowDocument {
  schemaVersion: 1;
  settings: ShowSettings;
  presets: PresetRecord[];
  [member: string]: unknown;
}

export const NOT_A_SHOW = 'The selected file is not an Orvanta show';
export const INVALID_FRAME_RATE = 'The show contains an invalid animation rate';
export const INVALID_ATEM_HOST = 'The show contains an invalid ATEM IP address';
export const INVALID_PRESET = 'The show contains an invalid preset';

/** The show file's text: two-space indentation, no line break at the end, nothing sorted. */
export function serializeShow(settings: ShowSettings, presets: readonly PresetRecord[]): string {
  return JSON.stringify({ schemaVersion: 1, settings: deepCopy(settings), presets: deepCopy(presets) }, null, 2);
}

/** Reads a show file; the first check that fails names the problem. */
export function parseShow(text: string): Result<ShowDocument> {
  const parsed = parseJsonObject(text, NOT_A_SHOW);
  if (!parsed.ok) return parsed;
  const root = parsed.value;
  if (root.schemaVersion !== 1 || !root.settings || !Array.isArray(root.presets)) {
    return fail(NOT_A_SHOW);
  }
  const settings = root.settings as Record<string, unknown>;
  const rate = settings.frameRateHz;
  if (typeof rate !== 'number' || !Number.isInteger(rate) || rate < 1 || rate > 60) return fail(INVALID_FRAME_RATE);
  if (settings.atemHost !== undefined && typeof settings.atemHost !== 'string') return fail(INVALID_ATEM_HOST);
  if (!root.presets.every(isJsonObject)) return fail(INVALID_PRESET);
  const document = root as ShowDocument;
  if (settings.atemHost === undefined) document.settings.atemHost = '';
  return ok(document);
}

// The presets keep their order: it is the running order of the show, which Companion steps through.
function canonicalShowText(show: ShowDocument): string {
  const host = show.settings?.atemHost;
  return canonicalJson(
    {
      schemaVersion: show.schemaVersion,
      settings: { frameRateHz: show.settings?.frameRateHz, atemHost: typeof host === 'string' ? host.trim() : '' },
      presets: show.presets,
    },
    compareText,
  );
}

/** The same show: identical canonical texts. Member order and other settings do not count; preset order does. */
export function showsEqual(a: ShowDocument, b: ShowDocument): boolean {
  return canonicalShowText(a) === canonicalShowText(b);
}
