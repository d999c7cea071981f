import type { OrvantaBridge } from '../client/bridge';
import type { ServiceClient } from '../client/service';
import type { FrameStore } from '../state/frameState';
import type { PresetContext } from '../presets/presetContext';
import type { OfferDownload } from '../presets/storing';
import type { EditorStore } from '../state';
import type { ClosePromptStore } from './closePromptState';

export type ShowClient = Pick<
  ServiceClient,
  'listPresets' | 'getPreset' | 'replaceAllPresets' | 'getServiceSettings' | 'putServiceSettings'
>;

/** What saving and opening shows work with: the service, both stores, the library and the Shell. */
export interface ShowContext {
  client: ShowClient;
  editor: EditorStore;
  frame: FrameStore;
  prompt: ClosePromptStore;
  /** The library's own operations, which store the stage before a save and load after an open. */
  presets: PresetContext;
  /** Absent outside the Shell, where a download takes the place of the save dialog. */
  bridge: OrvantaBridge | undefined;
  offerDownload: OfferDownload;
}

export function nowIn(context: ShowContext): Date {
  return context.presets.now ? context.presets.now() : new Date();
}
