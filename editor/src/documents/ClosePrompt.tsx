import { useEffect } from 'react';
import type { EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import { lazyComponent } from '../widgets/lazyComponent';
import type { ClosePromptState } from './closePromptState';
import type { ShowContext } from './showContext';
// In the first stylesheet, so the page's styles keep their order.
import '../widgets/dialog.css';
import './ClosePrompt.css';

function selectPrompt(s: ClosePromptState) {
  return { shown: s.shown, saving: s.saving };
}

function selectCloseError(s: ReturnType<EditorStore['getState']>) {
  return s.errors.closeError;
}

const promptDialog = lazyComponent(() => import('./ClosePromptDialog').then((m) => m.PromptDialog));

/** The modal question before unsaved changes would be left behind by a close, a quit or an open. */
export function ClosePrompt({ context }: { context: ShowContext }) {
  const { shown, saving } = useStoreSelection(context.prompt, selectPrompt);
  const closeError = useStoreSelection(context.editor, selectCloseError, Object.is);
  useEffect(() => promptDialog.fetchWhenIdle(), []);
  if (!shown) return null;
  return promptDialog.render({ context, saving, closeError });
}
