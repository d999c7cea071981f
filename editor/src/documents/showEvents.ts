import type { ShellEventHandlers } from '../frame/shellEvents';
import { requestLeave } from './leaving';
import { openRecentShow, openShowFromDialog } from './opening';
import { saveShow } from './saving';
import type { ShowContext } from './showContext';

/** The Shell's events that belong to shows: the File menu's items and the window's requests. */
export function showEventHandlers(context: ShowContext): ShellEventHandlers {
  return {
    'native-menu-open-show': () => void openShowFromDialog(context),
    'native-menu-open-recent': (path) => void openRecentShow(context, path),
    'native-menu-save-show': () => void saveShow(context),
    'native-menu-save-show-as': () => void saveShow(context, 'saveAs'),
    'native-close-requested': () => void requestLeave(context, 'close'),
    'native-quit-requested': () => void requestLeave(context, 'quit'),
  };
}
