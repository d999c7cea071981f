import type { ServiceClient } from '../client/service';
import type { EditorStore } from '../state';
import type { FrameStore } from '../state/frameState';
import { createStore, type Store } from '../state/store';
import type { SaveFile } from '../presets/exportSaving';
import { initialMacroChoices, type MacroChoices } from './macroChoices';
import type { MacroSlot } from './macroPool';
import type { MacroSize } from './macroSize';

/** A read the dialog shows: not asked for, under way, its answer, or its failure's sentence. */
export type Reading<T> = { kind: 'idle' } | { kind: 'reading' } | { kind: 'known'; value: T } | { kind: 'failed'; message: string };

export interface MacroDialogState {
  open: boolean;
  presetId: string | null;
  /** The show's animation rate when the dialog opened, against which a lower one is told. */
  showRateHz: number | null;
  choices: MacroChoices;
  /** The user picked the slot; until then a newly read pool moves it to the first free one. */
  slotChosen: boolean;
  size: Reading<MacroSize>;
  pool: Reading<MacroSlot[]>;
  busy: 'saving' | 'storing' | null;
  /** The question asked before a used slot is overwritten, while it waits for the answer. */
  replaceQuestion: string | null;
  outcome: { kind: 'done' | 'failed'; text: string } | null;
}

/** What the macro dialog asks of the service. */
export type MacroClient = Pick<ServiceClient, 'getPresetMacro' | 'storePresetMacro' | 'listSwitcherMacros'>;

export interface MacroContext {
  dialog: Store<MacroDialogState>;
  client: MacroClient;
  editor: EditorStore;
  frame: FrameStore;
  saveFile: SaveFile;
}

function closedDialog(): MacroDialogState {
  return {
    open: false,
    presetId: null,
    showRateHz: null,
    choices: initialMacroChoices('', 0, null),
    slotChosen: false,
    size: { kind: 'idle' },
    pool: { kind: 'idle' },
    busy: null,
    replaceQuestion: null,
    outcome: null,
  };
}

export function createMacroContext(deps: Omit<MacroContext, 'dialog'>): MacroContext {
  return { ...deps, dialog: createStore(closedDialog()) };
}

/**
 * Opens the dialog for the active preset with its first choices. Nothing is read here: the dialog's
 * own script, fetched on first use, reads the counts and the pool once it is shown.
 */
export function openMacroDialog(context: MacroContext): void {
  const { activePresetId, activePresetName, selectedEngine } = context.editor.getState();
  if (activePresetId === null) return;
  const showRateHz = context.frame.getState().frameRateHz;
  context.dialog.update((s) => {
    Object.assign(s, closedDialog(), {
      open: true,
      presetId: activePresetId,
      showRateHz,
      choices: initialMacroChoices(activePresetName ?? '', selectedEngine, showRateHz),
    });
  });
}

export function closeMacroDialog(context: MacroContext): void {
  // A store under way answers into the dialog; it stays open until the switcher has said.
  if (context.dialog.getState().busy === 'storing') return;
  context.dialog.update((s) => {
    s.open = false;
  });
}
