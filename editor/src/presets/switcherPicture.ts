import { visibleStageRect } from '../layout/geometry';
import { poseFromBoxRecord } from '../layout/records';
import { sourceLabel } from '../layout/stage/labels';
import type { BoxRecord, StageRect } from '../layout/types';
import { boxColour } from './thumbnail';

/** The drawing's own units: the output's 16:9 at a size where a short name still reads. */
export const LIVE_VIEW_WIDTH = 192;
export const LIVE_VIEW_HEIGHT = 108;

export const NO_SWITCHER_TEXT = 'No switcher connected';
export const READING_TEXT = 'Reading the switcher\u2026';

export interface LiveOutline extends StageRect {
  id: number;
  colour: string;
  label: string;
}

export type LiveViewContent = { kind: 'text'; text: string } | { kind: 'boxes'; outlines: LiveOutline[] };

export interface LiveViewInput {
  connected: boolean;
  superSources: readonly { id: number; boxes: readonly BoxRecord[] }[] | null;
  engine: number;
  inputNames: ReadonlyMap<number, string>;
}

/** The enabled boxes of one engine, where the switcher shows them, each named by its input. */
export function liveOutlines(boxes: readonly BoxRecord[], inputNames: ReadonlyMap<number, string>): LiveOutline[] {
  return boxes
    .filter((box) => box.enabled === true)
    .map((box) => ({
      ...visibleStageRect(poseFromBoxRecord(box), LIVE_VIEW_WIDTH, LIVE_VIEW_HEIGHT),
      id: box.id,
      colour: boxColour(box.id),
      label: sourceLabel(box.source, inputNames),
    }));
}

/** What the live view shows: the chosen engine's boxes, or in words why there are none to show. */
export function liveViewContent({ connected, superSources, engine, inputNames }: LiveViewInput): LiveViewContent {
  if (!connected) return { kind: 'text', text: NO_SWITCHER_TEXT };
  if (superSources === null) return { kind: 'text', text: READING_TEXT };
  const held = superSources.find((entry) => entry.id === engine);
  if (!held) return { kind: 'text', text: `SuperSource ${engine + 1} state is unavailable` };
  return { kind: 'boxes', outlines: liveOutlines(Array.isArray(held.boxes) ? held.boxes : [], inputNames) };
}
