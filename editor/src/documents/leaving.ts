import { bridgeErrorText } from '../client/bridge';
import { hasUnsavedChanges, setError } from '../state';
import { resumePendingOpen } from './opening';
import { saveShow } from './saving';
import type { PendingAction } from './closePromptState';
import type { ShowContext } from './showContext';

function hidePrompt(context: ShowContext): void {
  context.prompt.update((s) => {
    s.shown = false;
  });
}

/** Lets the Shell close the window or quit; outside the Shell there is nothing to let go. */
export async function approve(context: ShowContext, action: 'close' | 'quit'): Promise<void> {
  hidePrompt(context);
  const { bridge } = context;
  if (!bridge) return;
  try {
    await bridge.invoke(action === 'close' ? 'approve_close' : 'approve_quit');
  } catch (reason) {
    // A refused quit has no one to tell: the Shell is going anyway or will ask again.
    if (action === 'close') setError(context.editor, 'closeError', bridgeErrorText(reason));
  }
}

/** The Shell asks to close the window or to quit: with unsaved changes the user decides. */
export async function requestLeave(context: ShowContext, action: 'close' | 'quit'): Promise<void> {
  const showing = context.prompt.getState().shown;
  context.prompt.update((s) => {
    s.pendingAction = action;
  });
  // While the prompt is up, the latest request only decides what its answer resumes.
  if (showing) return;
  if (hasUnsavedChanges(context.editor.getState())) {
    context.prompt.update((s) => {
      s.shown = true;
    });
    return;
  }
  await approve(context, action);
}

export function showPromptFor(context: ShowContext, action: PendingAction): void {
  context.prompt.update((s) => {
    s.pendingAction = action;
    s.shown = true;
  });
}

async function resume(context: ShowContext): Promise<void> {
  const action = context.prompt.getState().pendingAction;
  hidePrompt(context);
  if (action === 'open') await resumePendingOpen(context);
  else await approve(context, action);
}

/** "Save": the prompt goes only once the show is saved; a failure stays in sight on it. */
export async function promptSave(context: ShowContext): Promise<void> {
  if (context.prompt.getState().saving) return;
  setError(context.editor, 'closeError', null);
  const outcome = await saveShow(context);
  if (outcome === 'saved') {
    await resume(context);
    return;
  }
  const message = context.editor.getState().errors.actionError;
  if (outcome === 'failed' && message) setError(context.editor, 'closeError', message);
}

/** "Don't Save": what was asked for goes ahead, and the unsaved changes are left behind. */
export async function promptDontSave(context: ShowContext): Promise<void> {
  if (context.prompt.getState().saving) return;
  await resume(context);
}

/** "Cancel": nothing is approved and the waiting show is forgotten. */
export function promptCancel(context: ShowContext): void {
  if (context.prompt.getState().saving) return;
  context.prompt.update((s) => {
    s.shown = false;
    s.pendingOpen = null;
  });
}
