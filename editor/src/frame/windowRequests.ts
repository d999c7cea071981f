import { bridgeErrorText, type OrvantaBridge } from '../client/bridge';
import { setError, type EditorStore } from '../state';
import type { ShellEventHandlers } from './shellEvents';

/**
 * The Shell asks before it closes the window or quits. With nothing to save the answer is yes at once;
 * a refused close is shown in the close slot, as the window then stays.
 */
export function windowRequestHandlers(bridge: OrvantaBridge, editor: EditorStore): ShellEventHandlers {
  const approve = (command: 'approve_close' | 'approve_quit') => () => {
    bridge.invoke(command).catch((reason: unknown) => setError(editor, 'closeError', bridgeErrorText(reason)));
  };
  return {
    'native-close-requested': approve('approve_close'),
    'native-quit-requested': approve('approve_quit'),
  };
}
