import type { EditorStore } from '../state';
import { createDeleteArming, type DeleteArming, type Timers } from './armedDelete';
import { without } from './libraryOrder';
import { beginAction, failAction, type PresetContext } from './presetContext';

/** Deletes a preset; the active one stops being active, while the stage keeps its boxes. */
export async function removePreset(context: PresetContext, id: string): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const answer = await context.client.deletePreset(id);
  if (!answer.ok) return failAction(editor, answer.error);
  editor.update((s) => {
    s.presetLibrary = without(s.presetLibrary, id);
    s.flags.libraryChanged = true;
    if (s.activePresetId === id) {
      s.activePresetId = null;
      s.activePresetName = null;
      s.flags.stageEdited = false;
    }
    if (s.renamingPresetId === id) {
      s.renamingPresetId = null;
      s.renameText = '';
    }
  });
  return true;
}

export interface PresetDeletion {
  /** A click on a row's delete button: arms it, or deletes when it was armed. */
  press(id: string): Promise<void>;
  /** Cancels the pending lapse when the view goes. */
  stop(): void;
}

export function createPresetDeletion(context: PresetContext, timers?: Timers): PresetDeletion {
  const editor: EditorStore = context.editor;
  const arming: DeleteArming = createDeleteArming({
    armed: () => editor.getState().armedDeletePresetId,
    setArmed: (id) =>
      editor.update((s) => {
        s.armedDeletePresetId = id;
      }),
    timers,
  });
  return {
    async press(id) {
      if (arming.press(id) === 'confirmed') await removePreset(context, id);
    },
    stop: () => arming.stop(),
  };
}
