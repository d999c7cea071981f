import { deepCopy } from '../util/clone';
import type { PresetRecord, PresetSummary } from './records';

/** One library row: the record's identity and a copy of its boxes. */
export function summarizePreset(record: PresetRecord): PresetSummary {
  return {
    id: record.id,
    name: record.name,
    createdAt: record.createdAt,
    source: record.source,
    boxes: deepCopy(record.superSource?.boxes ?? []),
  };
}
