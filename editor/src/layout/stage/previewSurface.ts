import type { BoxPose } from '../types';

/** Why a preview stopped before its end: the user stopped it, or the stage went away. */
export type PreviewStop = 'stopped' | 'gone';

/** One box as a preview draws it at one moment. */
export interface PreviewBox {
  index: number;
  /** Whole units; `source` is the input drawn at this moment. */
  pose: BoxPose;
  shown: boolean;
}

/** What the stage offers a preview: it draws the given boxes instead of its own layout meanwhile. */
export interface PreviewSurface {
  /** Takes the stage; it calls `stop` when the user stops the preview or the stage is disposed. */
  beginPreview(stop: (why: PreviewStop) => void): void;
  drawPreview(boxes: readonly PreviewBox[]): void;
  /** Gives the stage back: its own layout, with any edit made meanwhile, is drawn again. */
  endPreview(): void;
}
