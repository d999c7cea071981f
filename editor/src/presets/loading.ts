import type { PresetRecord, PresetSummary } from '../client/records';
import { adoptGridSettings } from '../layout/grid';
import { posesFromSuperSourceRecord } from '../layout/records';
import type { SuperSourceRecord } from '../layout/types';
import { motionStateFromRecord, type IncomingMotionRecord } from '../motion/record';
import { replaceEditedState, type EditorStore } from '../state';
import { fail, ok, type Result } from '../util/result';
import { beginAction, failAction, type PresetContext } from './presetContext';

/** The start-up read and the opening of a show replace the whole list, in the service's order. */
export function setPresetLibrary(editor: EditorStore, summaries: readonly PresetSummary[]): void {
  editor.update((s) => {
    s.presetLibrary = [...summaries];
  });
}

/**
 * Puts a stored layout on the stage with a fresh edit history. Both halves are read before anything
 * changes, so a layout without boxes or with unreadable motion leaves the stage as it was.
 */
export function loadLayoutOntoStage(
  editor: EditorStore,
  superSource: SuperSourceRecord | null | undefined,
  motion: IncomingMotionRecord | null | undefined,
): Result<void> {
  const poses = posesFromSuperSourceRecord(superSource);
  if (!poses.ok) return poses;
  const motionState = motionStateFromRecord(motion, poses.value);
  if (!motionState.ok) return fail(motionState.error);
  replaceEditedState(editor, poses.value, motionState.value);
  return ok(undefined);
}

function carriesGrid(record: PresetRecord): boolean {
  return [record.gridSubdivisions, record.widescreenGridSubdivisions, record.squareGridSubdivisions].some(
    (value) => value !== undefined && value !== null,
  );
}

/**
 * Loads a preset onto the stage and makes it the active one; unsaved stage edits are replaced
 * without a question. With `onlyWhenIdle`, a preset that became active or a stage edited while the
 * record was on its way wins, and nothing changes.
 */
export async function loadPreset(context: PresetContext, id: string, onlyWhenIdle = false): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const answer = await context.client.getPreset(id);
  if (!answer.ok) return failAction(editor, answer.error);
  if (onlyWhenIdle) {
    const state = editor.getState();
    if (state.activePresetId !== null || state.flags.stageEdited) return false;
  }
  const record = answer.value;
  const loaded = loadLayoutOntoStage(editor, record.superSource, record.motion as IncomingMotionRecord | undefined);
  if (!loaded.ok) return failAction(editor, loaded.error);
  editor.update((s) => {
    if (carriesGrid(record)) s.grid = adoptGridSettings(s.grid, record);
    s.activePresetId = record.id;
    s.activePresetName = record.name;
    s.flags.stageEdited = false;
  });
  return true;
}
