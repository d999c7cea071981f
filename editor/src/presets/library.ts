import type { OrvantaBridge } from '../client/bridge';
import { offerPageDownload, type OfferDownload } from './pageDownload';
import { presetFileSaving, type SaveFile } from './exportSaving';
import type { EditorStore } from '../state';
import type { Timers } from './armedDelete';
import { createPresetDeletion, type PresetDeletion } from './deleting';
import { loadPreset } from './loading';
import { createPresetOrdering, type PresetOrdering } from './ordering';
import { nowOf, type PresetClient, type PresetContext } from './presetContext';
import { stageContent, storeStage } from './storing';

/** The library as the view holds it: its operations' context, the delete arming, the moves and the download. */
export interface PresetLibrary {
  context: PresetContext;
  deletion: PresetDeletion;
  ordering: PresetOrdering;
  offerDownload: OfferDownload;
  /** Where an exported preset goes: a save dialog inside the Shell, the download outside. */
  exportFile: SaveFile;
  /** The view goes: the armed deletion's timer stops. */
  stop(): void;
}

export function createPresetLibrary(
  client: PresetClient,
  editor: EditorStore,
  options: { offerDownload?: OfferDownload; bridge?: OrvantaBridge; timers?: Timers; now?: () => Date } = {},
): PresetLibrary {
  const context: PresetContext = { client, editor, now: options.now };
  const deletion = createPresetDeletion(context, options.timers);
  const offerDownload = options.offerDownload ?? offerPageDownload;
  return {
    context,
    deletion,
    ordering: createPresetOrdering(context),
    offerDownload,
    exportFile: presetFileSaving(options.bridge, offerDownload),
    stop: () => deletion.stop(),
  };
}

/** The library's operations bound to its context, for a feature that works through the library. */
export function libraryOperations(context: PresetContext) {
  return {
    loadPreset: (id: string, onlyWhenIdle?: boolean) => loadPreset(context, id, onlyWhenIdle),
    storeStage: () => storeStage(context),
    stageContent,
    now: () => nowOf(context),
  };
}
