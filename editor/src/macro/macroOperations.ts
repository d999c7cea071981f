// The dialog's work once it is shown: the counts read again as the choices change, the switcher's
// pool, the file saved and the macro stored. Fetched with the dialog, on first use.
import { bridgeErrorText } from '../client/bridge';
import { serviceIsDown } from '../client/serviceRecovery';
import { isConnected } from '../state/frameState';
import { choicesProblem, MACRO_FILE_MEDIA_TYPE, macroFileName, macroQuery, macroStoreBody, sizeKey, type MacroChoices } from './macroChoices';
import type { MacroContext } from './macroDialogState';
import { firstFreeSlot, readMacroPool, readStoredSlot, replaceQuestion, slotIn, storedText } from './macroPool';
import { macroSizeOf } from './macroSize';

// Which read's answer is still wanted: a newer one makes an older one's answer old news.
const sizeReads = new WeakMap<MacroContext, number>();
const poolReads = new WeakMap<MacroContext, number>();

function nextRead(reads: WeakMap<MacroContext, number>, context: MacroContext): () => boolean {
  const generation = (reads.get(context) ?? 0) + 1;
  reads.set(context, generation);
  return () => reads.get(context) === generation && context.dialog.getState().open;
}

/** A real or mock switcher answers and no connect is under way. */
export function switcherReady(context: MacroContext): boolean {
  const frame = context.frame.getState();
  return !frame.connectUnderWay && isConnected(frame.currentStatus) && !serviceIsDown(frame.serviceRecovery);
}

/** Reads the frame and op counts for the choices as they are now. */
export async function refreshMacroSize(context: MacroContext): Promise<void> {
  const { dialog } = context;
  const current = nextRead(sizeReads, context);
  const { presetId, choices } = dialog.getState();
  if (presetId === null) return;
  const problem = choicesProblem(choices);
  if (problem !== null) {
    dialog.update((s) => {
      s.size = { kind: 'failed', message: problem };
    });
    return;
  }
  dialog.update((s) => {
    s.size = { kind: 'reading' };
  });
  const answer = await context.client.getPresetMacro(presetId, macroQuery(choices));
  if (!current()) return;
  const size = answer.ok ? macroSizeOf(answer.value.headers) : answer;
  dialog.update((s) => {
    s.size = size.ok ? { kind: 'known', value: size.value } : { kind: 'failed', message: size.error };
  });
}

/** Reads which slots the connected switcher holds; without one, none is known. */
export async function refreshMacroPool(context: MacroContext): Promise<void> {
  const { dialog } = context;
  const current = nextRead(poolReads, context);
  if (!switcherReady(context)) {
    dialog.update((s) => {
      s.pool = { kind: 'idle' };
    });
    return;
  }
  dialog.update((s) => {
    s.pool = { kind: 'reading' };
  });
  const answer = await context.client.listSwitcherMacros();
  if (!current()) return;
  const pool = answer.ok ? readMacroPool(answer.value) : answer;
  dialog.update((s) => {
    if (!pool.ok) {
      s.pool = { kind: 'failed', message: pool.error };
      return;
    }
    s.pool = { kind: 'known', value: pool.value };
    if (!s.slotChosen) s.choices.slot = firstFreeSlot(pool.value);
  });
}

/** What the dialog reads when it is shown. */
export function startMacroDialog(context: MacroContext): void {
  void refreshMacroSize(context);
  void refreshMacroPool(context);
}

/** One choice changed; the counts are read again only when it changes them. */
export function chooseMacro(context: MacroContext, change: Partial<MacroChoices>): void {
  const { dialog } = context;
  const before = sizeKey(dialog.getState().choices);
  dialog.update((s) => {
    Object.assign(s.choices, change);
    if (change.slot !== undefined) s.slotChosen = true;
    s.outcome = null;
    s.replaceQuestion = null;
  });
  if (sizeKey(dialog.getState().choices) !== before) void refreshMacroSize(context);
}

function finish(context: MacroContext, outcome: { kind: 'done' | 'failed'; text: string } | null): void {
  context.dialog.update((s) => {
    s.busy = null;
    s.outcome = outcome;
  });
}

/** Saves the macro file: inside the Shell where the user says, outside it as the page's download. */
export async function saveMacroFile(context: MacroContext): Promise<void> {
  const { dialog } = context;
  const { presetId, choices, busy } = dialog.getState();
  if (presetId === null || busy !== null || choicesProblem(choices) !== null) return;
  dialog.update((s) => {
    s.busy = 'saving';
    s.outcome = null;
  });
  const answer = await context.client.getPresetMacro(presetId, macroQuery(choices));
  if (!answer.ok) return finish(context, { kind: 'failed', text: answer.error });
  const size = macroSizeOf(answer.value.headers);
  if (size.ok) {
    dialog.update((s) => {
      s.size = { kind: 'known', value: size.value };
    });
  }
  const fileName = macroFileName(choices);
  try {
    const saved = await context.saveFile(fileName, answer.value.xml, MACRO_FILE_MEDIA_TYPE);
    // A cancelled save dialog keeps nothing and says nothing.
    if (!saved.saved) return finish(context, null);
    finish(context, saved.warning ? { kind: 'failed', text: saved.warning } : { kind: 'done', text: `Saved the macro file ${fileName}.` });
  } catch (reason) {
    finish(context, { kind: 'failed', text: bridgeErrorText(reason) });
  }
}

async function sendStore(context: MacroContext, replace: boolean): Promise<void> {
  const { dialog } = context;
  const { presetId } = dialog.getState();
  if (presetId === null) return;
  // A copy: the state changes in place, and the slot asked about must stay the one sent.
  const choices = { ...dialog.getState().choices };
  dialog.update((s) => {
    s.busy = 'storing';
    s.outcome = null;
    s.replaceQuestion = null;
    // The slot the user stored into stays chosen: a pool read afterwards must not move it.
    s.slotChosen = true;
  });
  const answer = await context.client.storePresetMacro(presetId, macroStoreBody(choices, replace));
  if (answer.kind === 'stored') {
    const stored = readStoredSlot(answer.slot);
    finish(context, stored.ok ? { kind: 'done', text: storedText(stored.value) } : { kind: 'failed', text: stored.error });
    void refreshMacroPool(context);
    return;
  }
  if (answer.kind === 'failed' || replace) return finish(context, { kind: 'failed', text: answer.message });
  // Refused as used: the pool says whether the slot is (another program may have filled it since it
  // was read), or whether the refusal was about something else, a busy switcher say.
  await refreshMacroPool(context);
  const pool = dialog.getState().pool;
  const entry = pool.kind === 'known' ? slotIn(pool.value, choices.slot) : null;
  if (pool.kind === 'known' && !entry?.used) return finish(context, { kind: 'failed', text: answer.message });
  dialog.update((s) => {
    s.busy = null;
    s.replaceQuestion = replaceQuestion(choices.slot, entry, answer.message);
  });
}

/** Stores the macro in the chosen slot; a slot known to be used asks first. */
export async function storeInSwitcher(context: MacroContext): Promise<void> {
  const { dialog } = context;
  const { choices, busy, pool } = dialog.getState();
  if (busy !== null || choicesProblem(choices) !== null) return;
  const entry = pool.kind === 'known' ? slotIn(pool.value, choices.slot) : null;
  if (entry?.used) {
    dialog.update((s) => {
      s.outcome = null;
      s.slotChosen = true;
      s.replaceQuestion = replaceQuestion(choices.slot, entry, null);
    });
    return;
  }
  await sendStore(context, false);
}

/** The answer to the replace question: yes sends the store again, allowed to overwrite. */
export async function answerReplace(context: MacroContext, replace: boolean): Promise<void> {
  if (!replace) {
    context.dialog.update((s) => {
      s.replaceQuestion = null;
    });
    return;
  }
  await sendStore(context, true);
}
