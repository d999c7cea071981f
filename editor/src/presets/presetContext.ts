import type { ServiceClient } from '../client/service';
import { setError, type EditorStore } from '../state';

export type PresetClient = Pick<ServiceClient, 'getPreset' | 'createPreset' | 'updatePreset' | 'deletePreset' | 'capturePreset' | 'reorderPresets'>;

/** What the library's operations work with: the service, the editor's store and the clock. */
export interface PresetContext {
  client: PresetClient;
  editor: EditorStore;
  now?: () => Date;
  /** The locale new names write their time in; the user's own when absent. */
  locale?: string;
}

export function nowOf(context: PresetContext): Date {
  return context.now ? context.now() : new Date();
}

/** Every library operation starts with an empty `actionError`. */
export function beginAction(editor: EditorStore): void {
  if (editor.getState().errors.actionError !== null) setError(editor, 'actionError', null);
}

/** A failed operation reports in `actionError` and answers false. */
export function failAction(editor: EditorStore, message: string): false {
  setError(editor, 'actionError', message);
  return false;
}
