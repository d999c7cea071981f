import type { PresetContent, PresetRecord } from '../client/records';
import type { SuperSourceRecord } from '../layout/types';
import type { MotionRecord } from '../motion/record';
import { parseJsonObject } from '../util/json';
import { fail, ok, type Result } from '../util/result';

export const PRESET_FILE_MEDIA_TYPE = 'application/json';
export const NOT_A_PRESET = 'The selected file is not an Orvanta preset';

/** Every run of characters other than ASCII letters and digits becomes one "-". */
export function presetFileName(presetName: string): string {
  const stem = presetName
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
  return `${stem || 'preset'}.json`;
}

/** An exported preset: the record as the service gave it, indented like a show file. */
export function serializePresetFile(record: PresetRecord): string {
  return JSON.stringify(record, null, 2);
}

const TAKEN_OVER = ['motion', 'widescreenGridSubdivisions', 'squareGridSubdivisions', 'squareGrid'] as const;

/**
 * What an imported preset file contributes to a new preset. Ids, times and the source are left out:
 * the new preset gets its own, so importing a file twice yields two presets.
 */
export function parsePresetFile(text: string): Result<PresetContent> {
  const parsed = parseJsonObject(text, NOT_A_PRESET);
  if (!parsed.ok) return parsed;
  const record = parsed.value;
  if (typeof record.name !== 'string' || !record.superSource) return fail(NOT_A_PRESET);
  const content: PresetContent = { name: record.name, superSource: record.superSource as SuperSourceRecord };
  for (const member of TAKEN_OVER) {
    if (record[member] !== undefined) (content as unknown as Record<string, unknown>)[member] = record[member];
  }
  return ok(content as PresetContent & { motion?: MotionRecord });
}
