import { bridgeErrorText } from '../client/bridge';
import { hasUnsavedChanges, setError, setFlag } from '../state';
import { fail, ok, type Result } from '../util/result';
import { gatherRecords } from './gathering';
import { openShowText } from './opening';
import { parseShow, showsEqual, type ShowDocument } from './show';
import type { ShowContext } from './showContext';

export const RESTORE_FAILED = 'Could not restore the recent show: ';

type Decision = { kind: 'none' } | { kind: 'same'; path: string } | { kind: 'open'; text: string; path: string };

async function ask<T>(work: () => Promise<T>): Promise<Result<T>> {
  try {
    return ok(await work());
  } catch (reason) {
    return fail(bridgeErrorText(reason));
  }
}

/** Whether the most recent show still matches what the service holds. */
async function decide(context: ShowContext): Promise<Result<Decision>> {
  const bridge = context.bridge!;
  const recent = await ask(() => bridge.invoke('get_most_recent_file'));
  if (!recent.ok) return recent;
  if (typeof recent.value !== 'string' || recent.value === '') return ok({ kind: 'none' });
  const path = recent.value;
  const read = await ask(() => bridge.invoke('read_recent_show_file', { path }));
  if (!read.ok) return read;
  const text = String(read.value);
  const show = parseShow(text);
  if (!show.ok) return show;

  const { editor, frame } = context;
  const records = await gatherRecords(
    context.client,
    editor.getState().presetLibrary.map((summary) => summary.id),
  );
  if (!records.ok) return records;
  const { frameRateHz, atemHostField } = frame.getState();
  const held: ShowDocument = {
    schemaVersion: 1,
    settings: { frameRateHz: frameRateHz as number, atemHost: atemHostField },
    presets: records.value,
  };
  const same = showsEqual(held, show.value) && !hasUnsavedChanges(editor.getState());
  return ok(same ? { kind: 'same', path } : { kind: 'open', text, path });
}

/**
 * Start-up inside the Shell: a recent show that differs from the service's working copy is offered
 * behind the prompt, so the user decides whether to save what the service holds first.
 */
export async function restoreMostRecentShow(context: ShowContext): Promise<void> {
  // Nothing awaits the restore's outcome but the banner: whatever goes wrong, thrown or not, is said there.
  try {
    await restore(context);
  } catch (reason) {
    failRestore(context, bridgeErrorText(reason));
  }
}

function failRestore(context: ShowContext, message: string): void {
  const { editor } = context;
  if (editor.getState().presetLibrary.length > 0) setFlag(editor, 'libraryChanged', true);
  setError(editor, 'actionError', `${RESTORE_FAILED}${message}`);
}

async function restore(context: ShowContext): Promise<void> {
  const { editor } = context;
  const libraryHeld = () => editor.getState().presetLibrary.length > 0;
  const decision = await decide(context);
  if (!decision.ok) {
    failRestore(context, decision.error);
    return;
  }
  if (decision.value.kind === 'none') {
    // Presets that belong to no saved show count as unsaved.
    if (libraryHeld()) setFlag(editor, 'libraryChanged', true);
    return;
  }
  if (decision.value.kind === 'same') {
    // The service holds this very show: saving it goes back to its file.
    const { path } = decision.value;
    editor.update((s) => {
      s.showFile = path;
    });
  }
  if (decision.value.kind === 'open') {
    setFlag(editor, 'libraryChanged', true);
    await openShowText(context, decision.value.text, decision.value.path);
  }
  const state = editor.getState();
  const first = state.presetLibrary[0];
  if (state.activePresetId === null && !state.flags.stageEdited && first) {
    await context.library.loadPreset(first.id, true);
  }
}
