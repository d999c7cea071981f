import type { EditorStore } from '../state';
import { inOrderOf, movedAmongShown, steppedAmongShown } from './libraryOrder';
import { beginAction, failAction, type PresetContext } from './presetContext';

/**
 * Stores a new order of the whole library in the service; the library follows the answer. The
 * library has no undo of its own, so a move is simply stored, and it is an unsaved change of the show.
 */
export async function reorderLibrary(context: PresetContext, ids: string[]): Promise<boolean> {
  const { editor } = context;
  beginAction(editor);
  const answer = await context.client.reorderPresets(ids);
  if (!answer.ok) return failAction(editor, answer.error);
  const answered = answer.value.map((summary) => summary.id);
  editor.update((s) => {
    s.presetLibrary = inOrderOf(s.presetLibrary, answered);
    s.flags.libraryChanged = true;
  });
  return true;
}

/** What a move did: changed the order, found it already so (or the preset gone), or failed. */
export type MoveOutcome = 'moved' | 'unchanged' | 'failed';

export interface PresetOrdering {
  /** Moves a shown preset to a place among the shown ones (a drag's drop). */
  moveTo(id: string, shownIds: readonly string[], toIndex: number): Promise<MoveOutcome>;
  /** Moves a shown preset one place up (-1) or down (1) among the shown ones (the keys). */
  step(id: string, shownIds: readonly string[], step: 1 | -1): Promise<MoveOutcome>;
}

/**
 * Moves take turns, each worked out from the library as the one before left it: keys pressed faster
 * than the service answers still add up, step by step.
 */
export function createPresetOrdering(context: PresetContext): PresetOrdering {
  const editor: EditorStore = context.editor;
  let turn: Promise<unknown> = Promise.resolve();
  const queued = (order: () => string[] | null): Promise<MoveOutcome> => {
    const run = turn.then(async (): Promise<MoveOutcome> => {
      const ids = order();
      if (ids === null) return 'unchanged';
      return (await reorderLibrary(context, ids)) ? 'moved' : 'failed';
    });
    turn = run.catch(() => undefined);
    return run;
  };
  return {
    moveTo: (id, shownIds, toIndex) => queued(() => movedAmongShown(editor.getState().presetLibrary, shownIds, id, toIndex)),
    step: (id, shownIds, step) => queued(() => steppedAmongShown(editor.getState().presetLibrary, shownIds, id, step)),
  };
}
