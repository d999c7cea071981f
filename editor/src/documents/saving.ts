import { bridgeErrorText, writePickedFile } from '../client/bridge';
import type { PresetRecord } from '../client/records';
import { UNTITLED_PRESET } from '../presets/presetText';
import { setError, type EditorState } from '../state';
import { messageOf } from '../util/result';
import { gatherRecords } from './gathering';
import type { ShowContext, ShowLibrary } from './showContext';
import { DEFAULT_SHOW_FILE_NAME, serializeShow, SHOW_EXTENSION, type ShowSettings } from './show';

export const SHOW_MEDIA_TYPE = 'application/json';
export const SHOW_FILTER_NAME = 'Orvanta show';
export const RATE_UNKNOWN = 'The show cannot be saved: the animation rate has not been read from the service';

/** Saved; not saved with its message in `actionError`; or not saved because the dialog was cancelled. */
export type SaveOutcome = 'saved' | 'failed' | 'cancelled';

function failSave(context: ShowContext, message: string): 'failed' {
  setError(context.editor, 'actionError', message);
  return 'failed';
}

/** A stage edited again while the records were on their way goes into the active preset's record. */
function withStageOverride(library: ShowLibrary, records: PresetRecord[], state: EditorState): PresetRecord[] {
  const id = state.activePresetId;
  if (id === null || !state.flags.stageEdited) return records;
  return records.map((record) => {
    if (record.id !== id) return record;
    const content = library.stageContent(state, state.activePresetName || record.name || UNTITLED_PRESET);
    return { ...record, ...content, updatedAt: library.now().toISOString() };
  });
}

/**
 * "save" writes straight back to the show's own file when it has one; "saveAs" always asks where,
 * starting from that file.
 */
export type SaveMode = 'save' | 'saveAs';

/**
 * Writes the text to the show's file or where the user says; inside the Shell the file also joins
 * the recent list and becomes the show's file.
 */
async function writeShowText(context: ShowContext, text: string, mode: SaveMode): Promise<SaveOutcome> {
  const { bridge } = context;
  if (!bridge) {
    try {
      context.offerDownload(DEFAULT_SHOW_FILE_NAME, text, SHOW_MEDIA_TYPE);
    } catch (reason) {
      return failSave(context, messageOf(reason));
    }
    return 'saved';
  }
  const showFile = context.editor.getState().showFile;
  try {
    const path =
      mode === 'save' && showFile !== null
        ? showFile
        : await bridge.dialog.save({
            defaultPath: showFile ?? DEFAULT_SHOW_FILE_NAME,
            filters: [{ name: SHOW_FILTER_NAME, extensions: [SHOW_EXTENSION] }],
          });
    if (path === null || path === undefined || path === '') return 'cancelled';
    const warning = await writePickedFile(bridge, path, text);
    context.editor.update((s) => {
      s.showFile = path;
    });
    // The file is written, but a show missing from the recent list would not come back at start-up.
    await bridge.invoke('record_recent_file', { path });
    // Saved, but the system could not confirm it is on the disk: the user should know before a power cut.
    if (warning) setError(context.editor, 'actionError', warning);
  } catch (reason) {
    return failSave(context, bridgeErrorText(reason));
  }
  return 'saved';
}

/**
 * Saves the working copy: the stage is stored in the library first, then every record is gathered
 * and written as one show. The flags are cleared only once the show is safely written.
 */
export async function saveShow(context: ShowContext, mode: SaveMode = 'save'): Promise<SaveOutcome> {
  // One save at a time: a second request while one runs would open a second save dialog.
  if (context.prompt.getState().saving) return 'cancelled';
  context.prompt.update((s) => {
    s.saving = true;
  });
  try {
    return await saveShowNow(context, mode);
  } finally {
    context.prompt.update((s) => {
      s.saving = false;
    });
  }
}

async function saveShowNow(context: ShowContext, mode: SaveMode): Promise<SaveOutcome> {
  const { editor, frame, client } = context;
  setError(editor, 'actionError', null);

  if (editor.getState().flags.stageEdited) {
    const stored = await context.library.storeStage();
    if (!stored || editor.getState().errors.actionError) {
      return failSave(context, editor.getState().errors.actionError ?? 'The stage could not be stored in the library');
    }
  }

  const ids = editor.getState().presetLibrary.map((summary) => summary.id);
  const gathered = await gatherRecords(client, ids);
  if (!gathered.ok) return failSave(context, gathered.error);
  const records = withStageOverride(context.library, gathered.value, editor.getState());

  const { frameRateHz, atemHostField } = frame.getState();
  if (frameRateHz === null) return failSave(context, RATE_UNKNOWN);
  const settings: ShowSettings = { frameRateHz, atemHost: atemHostField.trim() };
  const text = serializeShow(settings, records);

  const written = await writeShowText(context, text, mode);
  if (written !== 'saved') return written;
  editor.update((s) => {
    s.flags.stageEdited = false;
    s.flags.libraryChanged = false;
    s.flags.connectionSettingsChanged = false;
  });
  return 'saved';
}
