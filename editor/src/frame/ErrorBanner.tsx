import type { ReactNode } from 'react';
import { bannerError, dismissErrors, type EditorState, type EditorStore } from '../state';
import type { FrameState, FrameStore } from '../state/frameState';
import { useStoreSelection, useStoreState } from '../state/useStore';
import type { OrvantaBridge } from '../client/bridge';
import { RestartServiceButton } from './RestartServiceButton';
import { bannerServiceLine } from '../client/serviceRecovery';

interface ErrorBannerProps {
  store: EditorStore;
  frame: FrameStore;
  bridge: OrvantaBridge | undefined;
  /** A feature's way back from what the banner shows (for a move cut short: "Apply again"). */
  actions?: ReactNode;
}

function selectRecovery(f: FrameState) {
  return { recovery: f.serviceRecovery };
}

/** One banner for every failure; the slot of highest precedence speaks. */
export function ErrorBanner({ store, frame, bridge, actions }: ErrorBannerProps) {
  const state: EditorState = useStoreState(store);
  const { recovery } = useStoreSelection(frame, selectRecovery);
  const shown = bannerError(state);
  if (!shown) return null;
  // While the service is down the banner keeps saying what the Shell does about it, also when an
  // action's failure (a move cut short) has the first word.
  const serviceLine = bannerServiceLine(shown.slot, state.errors.serviceError, recovery);
  return (
    <div className="error-banner" role="alert">
      <p className="error-text">{shown.message}</p>
      {serviceLine ? <p className="error-text">{serviceLine}</p> : null}
      {actions}
      {recovery.kind === 'exhausted' && bridge ? <RestartServiceButton store={store} bridge={bridge} /> : null}
      <button type="button" className="icon-button" aria-label="Dismiss error" title="Dismiss error" onClick={() => dismissErrors(store)}>
        ×
      </button>
    </div>
  );
}
