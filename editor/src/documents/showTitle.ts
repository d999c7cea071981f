import { bridgeErrorText, type OrvantaBridge } from '../client/bridge';
import { hasUnsavedChanges, setError, type EditorState, type EditorStore } from '../state';
import { showNameOf } from './show';

export interface ShowTitle {
  name: string;
  unsaved: boolean;
}

/** What the window's title says of the show: its file's name (none before it is opened or saved) and
 * whether it has unsaved changes. */
export function showTitleOf(state: EditorState): ShowTitle {
  return { name: showNameOf(state.showFile), unsaved: hasUnsavedChanges(state) };
}

/**
 * Keeps the Shell's window title on the show: told once at the start and again whenever the name or
 * the unsaved state changes, not on every edit. Returns the way to stop following.
 */
export function followShowTitle(editor: EditorStore, bridge: OrvantaBridge): () => void {
  let told: ShowTitle | null = null;
  const tell = () => {
    const title = showTitleOf(editor.getState());
    if (told && told.name === title.name && told.unsaved === title.unsaved) return;
    told = title;
    bridge.invoke('set_show_title', { ...title }).catch((reason: unknown) => {
      // Tried again at the next change of the title, not at this message's own change of the store.
      setError(editor, 'actionError', bridgeErrorText(reason));
    });
  };
  tell();
  return editor.subscribe(tell);
}
