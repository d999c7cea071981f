import { useEffect } from 'react';
import { useStoreSelection } from '../state/useStore';
import { lazyComponent } from '../widgets/lazyComponent';
import type { PreferencesDialogState, SettingsContext } from './settingsContext';
// In the first stylesheet, so the page's styles keep their order.
import '../widgets/dialog.css';
import './preferences-dialog.css';

const selectOpen = (s: PreferencesDialogState) => s.open;

const openDialog = lazyComponent(() => import('./OpenPreferencesDialog').then((m) => m.OpenPreferencesDialog));

/** The application's and the service's own settings, in a modal layer over the whole view. */
export function PreferencesDialog({ settings }: { settings: SettingsContext }) {
  const open = useStoreSelection(settings.prefs, selectOpen, Object.is);
  useEffect(() => openDialog.fetchWhenIdle(), []);
  if (!open) return null;
  return openDialog.render({ settings });
}
