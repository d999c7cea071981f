import { useStoreSelection } from '../state/useStore';
import { lazyComponent } from '../widgets/lazyComponent';
import type { MacroContext, MacroDialogState } from './macroDialogState';
// In the first stylesheet, so the page's styles keep their order.
import '../widgets/dialog.css';
import './macro-dialog.css';

const selectOpen = (s: MacroDialogState) => s.open;

const openDialog = lazyComponent(() => import('./OpenMacroDialog').then((m) => m.OpenMacroDialog));

/**
 * The active preset's move as a switcher macro, in a modal layer over the whole view. Its script is
 * fetched the first time it opens: few sessions make a macro.
 */
export function MacroDialog({ context }: { context: MacroContext }) {
  const open = useStoreSelection(context.dialog, selectOpen, Object.is);
  if (!open) return null;
  return openDialog.render({ context });
}
