import { useEffect, useRef, type KeyboardEvent } from 'react';
import { promptCancel, promptDontSave, promptSave } from './leaving';
import type { ShowContext } from './showContext';

export const PROMPT_TITLE = 'Save changes to this show?';
export const PROMPT_TEXT = 'Your presets or connection settings have changed.';

/** The open prompt: kept out of the page's first script, the first frame never shows it. */
export function PromptDialog({ context, saving, closeError }: { context: ShowContext; saving: boolean; closeError: string | null }) {
  const dialog = useRef<HTMLDialogElement>(null);
  const save = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    // A modal dialog: the rest of the page is inert, for the pointer and for assistive technology.
    if (!element.open) element.showModal();
    save.current?.focus();
    return () => {
      if (element.open) element.close();
    };
  }, []);

  useEffect(() => {
    // Buttons that were disabled while saving lost the focus; it goes back to "Save".
    if (!saving && dialog.current && !dialog.current.contains(document.activeElement)) save.current?.focus();
  }, [saving]);

  // Tab and Shift+Tab go round the three buttons and never leave the dialog.
  const keepFocusInside = (event: KeyboardEvent<HTMLDialogElement>) => {
    if (event.key !== 'Tab' || !dialog.current) return;
    const buttons = [...dialog.current.querySelectorAll<HTMLButtonElement>('button:not(:disabled)')];
    if (buttons.length === 0) {
      event.preventDefault();
      return;
    }
    const first = buttons[0]!;
    const last = buttons[buttons.length - 1]!;
    const active = document.activeElement;
    if (event.shiftKey && (active === first || !dialog.current.contains(active))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || !dialog.current.contains(active))) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <dialog
      ref={dialog}
      className="dialog-box close-prompt"
      aria-labelledby="close-prompt-title"
      aria-describedby="close-prompt-text"
      aria-busy={saving}
      onKeyDown={keepFocusInside}
      onCancel={(event) => {
        // Escape means "Cancel"; the dialog is closed by the state, not by the browser.
        event.preventDefault();
        promptCancel(context);
      }}
    >
      <h2 id="close-prompt-title">{PROMPT_TITLE}</h2>
      <p id="close-prompt-text">{PROMPT_TEXT}</p>
      {closeError ? <p className="close-prompt-error">{closeError}</p> : null}
      <div className="close-prompt-buttons">
        <button ref={save} type="button" className="primary" disabled={saving} onClick={() => void promptSave(context)}>
          Save
        </button>
        <button type="button" disabled={saving} onClick={() => void promptDontSave(context)}>
          Don&apos;t Save
        </button>
        <button type="button" disabled={saving} onClick={() => promptCancel(context)}>
          Cancel
        </button>
      </div>
    </dialog>
  );
}
