import type { PresetContent, PresetSummary } from '../client/records';
import { bridgeErrorText } from '../client/bridge';
import type { SaveFile } from './exportSaving';
import { parsePresetFile, presetFileName, PRESET_FILE_MEDIA_TYPE, serializePresetFile } from './presetFile';
import { buildSuperSourceRecord } from '../layout/records';
import { buildMotionRecord } from '../motion/record';
import { setError, type EditorState, type EditorStore } from '../state';
import { messageOf } from '../util/result';
import { withNewOnTop, withReplaced } from './libraryOrder';
import { loadPreset } from './loading';
import { beginAction, failAction, nowOf, type PresetContext } from './presetContext';
import { capturedPresetName, newPresetName, UNTITLED_PRESET } from './presetText';

function gridMembers(state: EditorState) {
  const { widescreenGridSubdivisions, squareGridSubdivisions, squareGrid } = state.grid;
  return { widescreenGridSubdivisions, squareGridSubdivisions, squareGrid };
}

/** The stage as a preset's content: the layout, its motion and the grid it was drawn on. */
export function stageContent(state: EditorState, name: string): PresetContent {
  return {
    name,
    superSource: buildSuperSourceRecord(state.poses),
    motion: buildMotionRecord(state.poses, state.motion),
    ...gridMembers(state),
  };
}

function putOnTop(editor: EditorStore, summary: PresetSummary): void {
  editor.update((s) => {
    s.presetLibrary = withNewOnTop(s.presetLibrary, summary);
    s.flags.libraryChanged = true;
  });
}

/** "New": the stage becomes a new preset on top of the list, and the active one. */
export async function createPresetFromStage(context: PresetContext): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const answer = await context.client.createPreset(stageContent(editor.getState(), newPresetName(nowOf(context), context.locale)));
  if (!answer.ok) return failAction(editor, answer.error);
  editor.update((s) => {
    s.presetLibrary = withNewOnTop(s.presetLibrary, answer.value);
    s.activePresetId = answer.value.id;
    s.activePresetName = answer.value.name;
    s.flags.stageEdited = false;
    s.flags.libraryChanged = true;
  });
  return true;
}

/**
 * The switcher's current layout on the given engine (0 or 1) as a new preset, then loaded. When the
 * load fails, the new preset stays in the list without becoming active.
 */
export async function captureFromSwitcher(context: PresetContext, engine: number): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const answer = await context.client.capturePreset({
    name: capturedPresetName(nowOf(context), context.locale),
    ...gridMembers(editor.getState()),
    superSourceId: engine,
  });
  if (!answer.ok) return failAction(editor, answer.error);
  putOnTop(editor, answer.value);
  return loadPreset(context, answer.value.id);
}

/** An imported file becomes a new preset with its own id, then loaded as a capture is. */
export async function importPresetFile(context: PresetContext, file: { text(): Promise<string> }): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  let text: string;
  try {
    text = await file.text();
  } catch (reason) {
    return failAction(editor, messageOf(reason));
  }
  const content = parsePresetFile(text);
  if (!content.ok) return failAction(editor, content.error);
  const answer = await context.client.createPreset(content.value);
  if (!answer.ok) return failAction(editor, answer.error);
  putOnTop(editor, answer.value);
  return loadPreset(context, answer.value.id);
}

/** The stage's edit kept in the library: in the active preset, or as a new one when none is active. */
export async function storeStage(context: PresetContext): Promise<boolean> {
  return context.editor.getState().activePresetId !== null ? updateActivePreset(context) : createPresetFromStage(context);
}

/** "Update": the stage is stored into the active preset, which keeps its place. */
export async function updateActivePreset(context: PresetContext): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const state = editor.getState();
  const id = state.activePresetId;
  if (id === null) return false;
  const answer = await context.client.updatePreset(id, stageContent(state, state.activePresetName || UNTITLED_PRESET));
  if (!answer.ok) return failAction(editor, answer.error);
  editor.update((s) => {
    s.presetLibrary = withReplaced(s.presetLibrary, answer.value);
    s.flags.stageEdited = false;
    s.flags.libraryChanged = true;
  });
  return true;
}

/** The active preset as last stored, not as the stage shows it, offered as the page's own download. */
export async function exportActivePreset(context: PresetContext, save: SaveFile): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const id = editor.getState().activePresetId;
  if (id === null) return false;
  const answer = await context.client.getPreset(id);
  if (!answer.ok) return failAction(editor, answer.error);
  try {
    const outcome = await save(presetFileName(answer.value.name), serializePresetFile(answer.value), PRESET_FILE_MEDIA_TYPE);
    // A cancelled dialog keeps nothing and says nothing.
    if (!outcome.saved) return false;
    if (outcome.warning) setError(editor, 'actionError', outcome.warning);
    return true;
  } catch (reason) {
    return failAction(editor, bridgeErrorText(reason));
  }
}
