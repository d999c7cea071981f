import type { PresetContent } from '../client/records';
import type { EditorStore } from '../state';
import { withReplaced } from './libraryOrder';
import { beginAction, failAction, type PresetContext } from './presetContext';
import { PRESET_NAME_MAX, renamedName } from './presetText';

// One row's name is edited at a time; opening another row's editor drops the first one's text.

export function openRename(editor: EditorStore, id: string): void {
  editor.update((s) => {
    s.renamingPresetId = id;
    s.renameText = s.presetLibrary.find((entry) => entry.id === id)?.name ?? '';
  });
}

export function editRenameText(editor: EditorStore, text: string): void {
  editor.update((s) => {
    s.renameText = text.slice(0, PRESET_NAME_MAX);
  });
}

export function cancelRename(editor: EditorStore): void {
  editor.update((s) => {
    s.renamingPresetId = null;
    s.renameText = '';
  });
}

/**
 * Stores a new name with the preset's own stored layout, never the stage's. Blank text does nothing;
 * on a failure the editor stays open with its text.
 */
export async function renamePreset(context: PresetContext, id: string, text: string): Promise<boolean> {
  const name = renamedName(text);
  if (name === null) return false;
  const { editor } = context;
  beginAction(editor);
  const stored = await context.client.getPreset(id);
  if (!stored.ok) return failAction(editor, stored.error);
  const record = stored.value;
  const content: PresetContent = { name, superSource: record.superSource };
  if (record.motion !== undefined) content.motion = record.motion;
  if (record.widescreenGridSubdivisions !== undefined) content.widescreenGridSubdivisions = record.widescreenGridSubdivisions;
  if (record.squareGridSubdivisions !== undefined) content.squareGridSubdivisions = record.squareGridSubdivisions;
  if (record.squareGrid !== undefined) content.squareGrid = record.squareGrid;
  const answer = await context.client.updatePreset(id, content);
  if (!answer.ok) return failAction(editor, answer.error);
  editor.update((s) => {
    s.presetLibrary = withReplaced(s.presetLibrary, answer.value);
    if (s.activePresetId === id) s.activePresetName = answer.value.name;
    s.flags.libraryChanged = true;
    if (s.renamingPresetId === id) {
      s.renamingPresetId = null;
      s.renameText = '';
    }
  });
  return true;
}
