import type { BoxRecord, SuperSourceRecord } from '../layout/types';
import type { MotionRecord } from '../motion/record';

// Records exchanged with the background service. The Editor reads only the members named here and
// passes every other member through untouched.

export interface AtemStatus {
  mode: string;
  connection: string;
  productIdentifier?: string;
  updatedAt?: string;
  connectedHost?: string;
  [member: string]: unknown;
}

export interface ServiceSettings {
  frameRateHz: number;
  atemHost?: string;
  mockSuperSourceCount?: number;
  [member: string]: unknown;
}

/**
 * What the service's last start could not read of its library: records set aside one by one into a
 * file beside it (`presets` their count), or the whole file (`presets` null). `path` is null when it
 * could not be moved and was left in place.
 */
export interface PresetsSetAside {
  path: string | null;
  presets: number | null;
  reason: string;
}

export interface PresetSource {
  mode: string;
  productIdentifier: string | null;
  apiVersion: unknown;
  [member: string]: unknown;
}

export interface PresetRecord {
  schemaVersion: number;
  id: string;
  name: string;
  createdAt: string;
  updatedAt: string;
  source: PresetSource;
  widescreenGridSubdivisions?: number;
  squareGridSubdivisions?: number;
  squareGrid?: boolean;
  gridSubdivisions?: number;
  superSource: SuperSourceRecord;
  motion?: MotionRecord;
  [member: string]: unknown;
}

export interface PresetSummary {
  id: string;
  name: string;
  createdAt: string;
  source: PresetSource;
  boxes: BoxRecord[];
  [member: string]: unknown;
}

export interface SwitcherState {
  superSources: { id: number; boxes: BoxRecord[]; [member: string]: unknown }[];
  inputs: { id: number; shortName: string; longName: string; [member: string]: unknown }[];
  [member: string]: unknown;
}

export interface CompanionStatus {
  verifiedPresetIds: string[];
  verifiedPresetIdsBySuperSource?: Record<string, string[]>;
  superSourceIds?: number[];
  [member: string]: unknown;
}

export interface CompanionLanSettings {
  enabled: boolean;
  port?: number;
  error?: string;
  [member: string]: unknown;
}

export interface RecallResult {
  result: string;
  plan: { actions: { action: string; [member: string]: unknown }[]; [member: string]: unknown };
  [member: string]: unknown;
}

/** The layout-bearing members a preset is created or updated with. */
export interface PresetContent {
  name: string;
  superSource: SuperSourceRecord;
  motion?: MotionRecord;
  widescreenGridSubdivisions?: number;
  squareGridSubdivisions?: number;
  squareGrid?: boolean;
}

/** One slot of the switcher's macro pool; `index` is the switcher's, from 0. */
export interface MacroSlotRecord {
  index: number;
  name: string;
  description: string;
  used: boolean;
  [member: string]: unknown;
}

/** A preset's move as the switcher's macro file, with the service's `Orvanta-Macro-*` headers (names in lower case). */
export interface MacroFileAnswer {
  xml: string;
  headers: Record<string, string>;
}

/** Storing a macro: the slot's new properties, or the service's sentence, told apart when the slot was already used. */
export type MacroStoreAnswer =
  { kind: 'stored'; slot: MacroSlotRecord } | { kind: 'slotUsed'; message: string } | { kind: 'failed'; message: string };
