import { useState } from 'react';
import { bridgeErrorText, type OrvantaBridge } from '../client/bridge';
import { setError, type EditorStore } from '../state';

/** Once the Shell has given up restarting the service, the user restarts it from here as from the tray. */
export function RestartServiceButton({ store, bridge }: { store: EditorStore; bridge: OrvantaBridge }) {
  const [asking, setAsking] = useState(false);
  const restart = async () => {
    setAsking(true);
    try {
      // Answered as soon as the restart has begun; its end comes as daemon-restarted.
      await bridge.invoke('restart_daemon');
    } catch (reason) {
      setError(store, 'serviceError', `Could not restart the background service: ${bridgeErrorText(reason)}`);
    } finally {
      setAsking(false);
    }
  };
  return (
    <button type="button" disabled={asking} title="Start Orvanta's background service again" onClick={() => void restart()}>
      Restart service
    </button>
  );
}
