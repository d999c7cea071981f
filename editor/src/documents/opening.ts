import { bridgeErrorText } from '../client/bridge';
import type { PresetRecord, ServiceSettings } from '../client/records';
import { REPLACE_CONNECTION_LOST } from '../client/service';
import { hasUnsavedChanges, setError } from '../state';
import { ok, type Result } from '../util/result';
import { gatherRecords } from './gathering';
import { SHOW_FILTER_NAME } from './saving';
import { parseShow, SHOW_EXTENSION } from './show';
import type { ShowContext } from './showContext';

/** The settings as they are stored: a show or a service without an address stores empty text. */
function settingsToStore(settings: Record<string, unknown>): Partial<ServiceSettings> {
  return { ...settings, atemHost: typeof settings.atemHost === 'string' ? settings.atemHost : '' };
}

export function rollbackMessage(failure: string, rollbackFailures: readonly string[]): string {
  const written = rollbackFailures.map((message) => `Error: ${message}`).join('; ');
  return `Could not open show: Error: ${failure}. Could not restore previous data: ${written}`;
}

interface WorkingCopy {
  records: PresetRecord[];
  settings: ServiceSettings;
}

/**
 * What the service holds now, to go back to. The library is listed afresh rather than taken from
 * the view, so presets the view never heard of are not lost by a way back.
 */
async function rememberWorkingCopy(context: ShowContext): Promise<Result<WorkingCopy>> {
  const [listed, settings] = await Promise.all([context.client.listPresets(), context.client.getServiceSettings()]);
  if (!listed.ok) return listed;
  const records = await gatherRecords(
    context.client,
    listed.value.map((summary) => summary.id),
  );
  if (!records.ok) return records;
  if (!settings.ok) return settings;
  return ok({ records: records.value, settings: settings.value });
}

/**
 * Makes the service hold the show's presets and settings, or leaves it as it was. `path` is the file
 * the show came from, which "Save Show" then writes back to.
 */
export async function replaceShow(context: ShowContext, text: string, path: string | null): Promise<boolean> {
  const { editor, frame, client } = context;
  setError(editor, 'actionError', null);
  const failOpen = (message: string) => {
    setError(editor, 'actionError', message);
    return false;
  };
  const show = parseShow(text);
  if (!show.ok) return failOpen(show.error);

  const previous = await rememberWorkingCopy(context);
  if (!previous.ok) return failOpen(previous.error);

  // The settings go first: the service checks them before anything is replaced, and putting them
  // back is a small request, whatever the size of the library that stays in place.
  const stored = await client.putServiceSettings(settingsToStore(show.value.settings));
  if (!stored.ok) return failOpen(stored.error);

  const replaced = await client.replaceAllPresets(show.value.presets);
  if (!replaced.ok) {
    // A refused replacement stored none of the show's presets; one whose answer was lost may have,
    // so then the library goes back as well. The service takes back any library it holds whole.
    const undone = await Promise.all([
      ...(replaced.error === REPLACE_CONNECTION_LOST ? [client.replaceAllPresets(previous.value.records)] : []),
      client.putServiceSettings(settingsToStore(previous.value.settings)),
    ]);
    const failures = undone.flatMap((answer) => (answer.ok ? [] : [answer.error]));
    return failOpen(failures.length === 0 ? replaced.error : rollbackMessage(replaced.error, failures));
  }

  const summaries = replaced.value;
  editor.update((s) => {
    s.presetLibrary = [...summaries];
    s.activePresetId = null;
    s.activePresetName = null;
    s.flags.stageEdited = false;
    s.flags.libraryChanged = false;
    s.flags.connectionSettingsChanged = false;
    s.showFile = path;
  });
  frame.update((s) => {
    s.frameRateHz = stored.value.frameRateHz;
    s.atemHostField = stored.value.atemHost ?? '';
  });
  const first = summaries[0];
  if (first) await context.library.loadPreset(first.id);
  return true;
}

/** A failure of recording the recent file after an open goes to `actionError`. */
async function recordRecent(context: ShowContext, path: string | null): Promise<void> {
  if (path === null || !context.bridge) return;
  try {
    await context.bridge.invoke('record_recent_file', { path });
  } catch (reason) {
    setError(context.editor, 'actionError', bridgeErrorText(reason));
  }
}

/** Opens at once, or, with unsaved changes (or the prompt already up), waits behind the prompt. */
export async function openShowText(context: ShowContext, text: string, path: string | null): Promise<void> {
  const show = parseShow(text);
  if (!show.ok) {
    setError(context.editor, 'actionError', show.error);
    return;
  }
  if (hasUnsavedChanges(context.editor.getState()) || context.prompt.getState().shown) {
    context.prompt.update((s) => {
      s.pendingOpen = { text, path };
      s.pendingAction = 'open';
      s.shown = true;
    });
    return;
  }
  if (await replaceShow(context, text, path)) await recordRecent(context, path);
}

/** The show that waited behind the prompt, now that the user let it through. */
export async function resumePendingOpen(context: ShowContext): Promise<void> {
  const pending = context.prompt.getState().pendingOpen;
  context.prompt.update((s) => {
    s.pendingOpen = null;
  });
  if (!pending) return;
  if (await replaceShow(context, pending.text, pending.path)) await recordRecent(context, pending.path);
}

export const OPEN_FILTERS = [{ name: SHOW_FILTER_NAME, extensions: [SHOW_EXTENSION, 'json'] }];

/** File ▸ Open: one file from the dialog, read through the Shell. A cancel does nothing. */
export async function openShowFromDialog(context: ShowContext): Promise<void> {
  const { bridge } = context;
  if (!bridge) return;
  let path: string | null;
  let text: string;
  try {
    path = await bridge.dialog.open({ filters: OPEN_FILTERS });
    if (path === null || path === undefined || path === '') return;
    text = await bridge.readTextFile(path);
  } catch (reason) {
    setError(context.editor, 'actionError', bridgeErrorText(reason));
    return;
  }
  await openShowText(context, text, path);
}

/** File ▸ Open Recent: the Shell reads only files on its list. */
export async function openRecentShow(context: ShowContext, path: unknown): Promise<void> {
  const { bridge } = context;
  if (!bridge) return;
  if (typeof path !== 'string') {
    setError(context.editor, 'actionError', 'The recent show has no path');
    return;
  }
  let text: string;
  try {
    text = String(await bridge.invoke('read_recent_show_file', { path }));
  } catch (reason) {
    setError(context.editor, 'actionError', bridgeErrorText(reason));
    return;
  }
  await openShowText(context, text, path);
}
