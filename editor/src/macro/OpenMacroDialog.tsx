import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useModalDialog } from '../widgets/useModalDialog';
import { serviceIsDown } from '../client/serviceRecovery';
import type { EditorState } from '../state';
import { dualEngine, isConnected, type FrameState } from '../state/frameState';
import { useStoreSelection } from '../state/useStore';
import { macroActionOffers } from './macroActions';
import { ANIMATION_RATE_MAX, choicesProblem, FROM_SWITCHER, SWITCHER_RATE_MAX } from './macroChoices';
import { answerReplace, chooseMacro, refreshMacroPool, saveMacroFile, startMacroDialog, storeInSwitcher } from './macroOperations';
import { closeMacroDialog, type MacroContext, type MacroDialogState, type Reading } from './macroDialogState';
import { slotCount, slotLabel, type MacroSlot } from './macroPool';
import { rateNote, sizeText, sizeWarning, type MacroSize } from './macroSize';

// The state changes in place: a copy of its members is what can be compared.
const selectDialog = (s: MacroDialogState): MacroDialogState => ({ ...s, choices: { ...s.choices } });

function selectFrame(f: FrameState) {
  return {
    dualEngine: dualEngine(f),
    serviceDown: serviceIsDown(f.serviceRecovery),
    switcherReady: !f.connectUnderWay && isConnected(f.currentStatus),
  };
}

function selectEditor(s: EditorState) {
  return { library: s.presetLibrary, presetName: s.activePresetName };
}

function poolNote(pool: Reading<MacroSlot[]>, switcherReady: boolean): string | null {
  switch (pool.kind) {
    case 'idle':
      return switcherReady ? null : 'Connect a switcher to see which slots are used.';
    case 'reading':
      return "Reading the switcher's macros…";
    case 'failed':
      return `Could not read the switcher's macros: ${pool.message}`;
    case 'known':
      return null;
  }
}

function SizeLine({ size, askedRate }: { size: Reading<MacroSize>; askedRate: number | null }) {
  let text = '';
  if (size.kind === 'reading') text = 'Counting the frames…';
  else if (size.kind === 'failed') text = size.message;
  else if (size.kind === 'known') text = [sizeText(size.value), rateNote(size.value, askedRate)].filter(Boolean).join('. ');
  return (
    <p className={size.kind === 'failed' ? 'macro-size macro-error' : 'macro-size'} role="status" aria-label="Macro size">
      {text}
    </p>
  );
}

function askedRateOf(text: string, showRateHz: number | null): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return showRateHz;
  return /^\d+$/.test(trimmed) ? Number(trimmed) : null;
}

/** The open dialog: kept out of the page's first script, fetched the first time it opens. */
export function OpenMacroDialog({ context }: { context: MacroContext }) {
  const state = useStoreSelection(context.dialog, selectDialog);
  const frame = useStoreSelection(context.frame, selectFrame);
  const editor = useStoreSelection(context.editor, selectEditor);
  const dialog = useRef<HTMLDialogElement>(null);
  const { choices, pool, size } = state;

  useModalDialog(dialog, () => startMacroDialog(context));

  // A switcher that connects or goes away while the dialog is open changes which slots can be shown.
  const firstReady = useRef(frame.switcherReady);
  useEffect(() => {
    if (firstReady.current === frame.switcherReady) return;
    firstReady.current = frame.switcherReady;
    void refreshMacroPool(context);
  }, [context, frame.switcherReady]);

  const onKeyDown = (event: KeyboardEvent<HTMLDialogElement>) => {
    // Keys typed here are the dialog's; the stage behind it must not act on them.
    event.stopPropagation();
    if (event.key !== 'Escape') return;
    event.preventDefault();
    closeMacroDialog(context);
  };

  const offers = macroActionOffers({
    serviceDown: frame.serviceDown,
    switcherReady: frame.switcherReady,
    busy: state.busy !== null || state.replaceQuestion !== null,
    problem: choicesProblem(choices),
  });
  const known = pool.kind === 'known' ? pool.value : null;
  const slots = Array.from({ length: slotCount(known) }, (_, i) => i + 1);
  const warning = size.kind === 'known' ? sizeWarning(size.value) : null;
  const starts = editor.library;
  const note = poolNote(pool, frame.switcherReady);
  const reasons = [...new Set([offers.save.reason, offers.store.reason].filter((reason): reason is string => reason !== null))];

  return (
    <dialog
      ref={dialog}
      className="dialog-box macro-dialog"
      aria-labelledby="macro-dialog-title"
      aria-describedby="macro-dialog-preset"
      aria-busy={state.busy !== null}
      tabIndex={-1}
      onKeyDown={onKeyDown}
      onCancel={(event) => {
        event.preventDefault();
        closeMacroDialog(context);
      }}
    >
      <h2 id="macro-dialog-title">Switcher Macro</h2>
      <p id="macro-dialog-preset" className="macro-preset">
        The move to {editor.presetName ?? 'the active preset'}, played by the switcher itself.
      </p>
      <div className="macro-fields">
        {frame.dualEngine ? (
          <label className="macro-row">
            <span>SuperSource engine</span>
            <select value={String(choices.engine)} onChange={(event) => chooseMacro(context, { engine: Number(event.target.value) })}>
              <option value="0">SuperSource 1</option>
              <option value="1">SuperSource 2</option>
            </select>
          </label>
        ) : null}
        <label className="macro-row">
          <span>Start from</span>
          <select value={choices.from} onChange={(event) => chooseMacro(context, { from: event.target.value })}>
            <option value={FROM_SWITCHER}>Switcher now</option>
            {starts.map((preset) => (
              <option key={preset.id} value={preset.id}>
                {preset.name}
              </option>
            ))}
          </select>
        </label>
        <label className="macro-row">
          <span>Macro slot</span>
          <select value={String(choices.slot)} onChange={(event) => chooseMacro(context, { slot: Number(event.target.value) })}>
            {slots.map((slot) => (
              <option key={slot} value={String(slot)}>
                {slotLabel(slot, known)}
              </option>
            ))}
          </select>
        </label>
        {note ? <p className="macro-note">{note}</p> : null}
        <label className="macro-row">
          <span>Macro name</span>
          <input type="text" value={choices.name} spellCheck={false} onChange={(event) => chooseMacro(context, { name: event.target.value })} />
        </label>
        <label className="macro-row">
          <span>Switcher frame rate</span>
          <input
            type="number"
            min={1}
            max={SWITCHER_RATE_MAX}
            step={1}
            value={choices.switcherFrameRate}
            onChange={(event) => chooseMacro(context, { switcherFrameRate: event.target.value })}
          />
        </label>
        <p className="macro-note">The switcher&apos;s video frame rate (on the mock, the show&apos;s animation rate).</p>
        <label className="macro-row">
          <span>Macro animation rate</span>
          <input
            type="number"
            min={1}
            max={ANIMATION_RATE_MAX}
            step={1}
            value={choices.animationRate}
            onChange={(event) => chooseMacro(context, { animationRate: event.target.value })}
          />
        </label>
      </div>
      <SizeLine size={size} askedRate={askedRateOf(choices.animationRate, state.showRateHz)} />
      {warning ? (
        <div className="macro-warning" role="alert">
          <p>{warning.text}</p>
          {warning.lowerRate !== null ? (
            <button type="button" onClick={() => chooseMacro(context, { animationRate: String(warning.lowerRate) })}>
              Use {warning.lowerRate} frames a second
            </button>
          ) : null}
        </div>
      ) : null}
      {state.replaceQuestion !== null ? (
        <div className="macro-question" role="group" aria-labelledby="macro-replace-question">
          <p id="macro-replace-question">{state.replaceQuestion}</p>
          <div className="macro-buttons">
            <button type="button" className="primary" onClick={() => void answerReplace(context, true)}>
              Replace
            </button>
            <button type="button" onClick={() => void answerReplace(context, false)}>
              Keep It
            </button>
          </div>
        </div>
      ) : null}
      {reasons.map((reason) => (
        <p key={reason} className="macro-note macro-reason">
          {reason}
        </p>
      ))}
      {state.outcome ? (
        <p
          className={state.outcome.kind === 'failed' ? 'macro-outcome macro-error' : 'macro-outcome'}
          role={state.outcome.kind === 'failed' ? 'alert' : 'status'}
        >
          {state.outcome.text}
        </p>
      ) : null}
      <div className="macro-buttons">
        <button type="button" disabled={!offers.save.enabled} title={offers.save.reason ?? undefined} onClick={() => void saveMacroFile(context)}>
          {state.busy === 'saving' ? 'Saving…' : 'Save Macro File…'}
        </button>
        <button
          type="button"
          className="primary"
          disabled={!offers.store.enabled}
          title={offers.store.reason ?? undefined}
          onClick={() => void storeInSwitcher(context)}
        >
          {state.busy === 'storing' ? 'Storing…' : 'Store in Switcher'}
        </button>
        <button type="button" disabled={state.busy === 'storing'} onClick={() => closeMacroDialog(context)}>
          Close
        </button>
      </div>
    </dialog>
  );
}
