import type { OrvantaBridge } from '../client/bridge';
import type { ServiceClient } from '../client/service';
import type { FrameStore } from '../state/frameState';
import type { PresetContent } from '../client/records';
import type { OfferDownload } from '../presets/pageDownload';
import type { EditorState, EditorStore } from '../state';
import type { ClosePromptStore } from './closePromptState';

export type ShowClient = Pick<ServiceClient, 'listPresets' | 'getPreset' | 'replaceAllPresets' | 'getServiceSettings' | 'putServiceSettings'>;

/** The preset library's own operations, which the page hands to the shows. */
export interface ShowLibrary {
  /** Loads a stored preset onto the stage; with `onlyWhenIdle`, never over a preset or an edit that came first. */
  loadPreset(id: string, onlyWhenIdle?: boolean): Promise<boolean>;
  /** Keeps the stage's edit in the library: in the active preset, or as a new one. */
  storeStage(): Promise<boolean>;
  /** The stage as a preset's content under that name. */
  stageContent(state: EditorState, name: string): PresetContent;
  now(): Date;
}

/** What saving and opening shows work with: the service, both stores, the library and the Shell. */
export interface ShowContext {
  client: ShowClient;
  editor: EditorStore;
  frame: FrameStore;
  prompt: ClosePromptStore;
  /** Stores the stage before a save and loads a preset after an open. */
  library: ShowLibrary;
  /** Absent outside the Shell, where a download takes the place of the save dialog. */
  bridge: OrvantaBridge | undefined;
  offerDownload: OfferDownload;
}
