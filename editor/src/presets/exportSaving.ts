import { writePickedFile, type OrvantaBridge } from '../client/bridge';
import type { OfferDownload } from './pageDownload';

/**
 * Kept where the user said, with the Shell's warning when it could not confirm the file is on the
 * disk; or not kept because the user cancelled. A failure rejects with its text.
 */
export type SaveOutcome = { saved: true; warning: string | null } | { saved: false };

/** Hands a file's text to the user to keep, named and typed. */
export type SaveFile = (fileName: string, text: string, mediaType: string) => Promise<SaveOutcome>;

/** The kind of file a save dialog offers to keep. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

export const PRESET_FILTER: FileFilter = { name: 'Orvanta preset', extensions: ['json'] };

export function presetFileSaving(bridge: OrvantaBridge | undefined, offer: OfferDownload): SaveFile {
  return fileSaving(bridge, offer, PRESET_FILTER);
}

/**
 * Inside the Shell the user says where, starting from the file's own name, and the Shell writes it
 * there; a plain browser has only its download, which saves where the browser always does.
 */
export function fileSaving(bridge: OrvantaBridge | undefined, offer: OfferDownload, filter: FileFilter): SaveFile {
  if (!bridge) {
    return (fileName, text, mediaType) => {
      offer(fileName, text, mediaType);
      return Promise.resolve({ saved: true, warning: null });
    };
  }
  return async (fileName, text) => {
    const path = await bridge.dialog.save({ defaultPath: fileName, filters: [filter] });
    if (path === null || path === undefined || path === '') return { saved: false };
    return { saved: true, warning: await writePickedFile(bridge, path, text) };
  };
}
