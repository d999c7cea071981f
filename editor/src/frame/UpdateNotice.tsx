import type { OrvantaBridge } from '../client/bridge';
import { useStoreState } from '../state/useStore';
import { dismissUpdateNotice, openDownloadPage, updateNoticeShown, type UpdateNoticeStore } from './updateCheck';

/** The outcome of the update check, at the foot of the stage column. */
export function UpdateNotice({ notice, bridge }: { notice: UpdateNoticeStore; bridge: OrvantaBridge | undefined }) {
  const state = useStoreState(notice);
  if (!updateNoticeShown(state)) return null;
  return (
    <div className="update-notice" role="status" aria-live="polite">
      <p className="update-text">
        {state.latestVersion !== null ? (
          <>
            {'An update is available. Download '}
            <button type="button" className="link-button" onClick={() => bridge && openDownloadPage(bridge)}>
              {`Orvanta ${state.latestVersion}`}
            </button>
            {'.'}
          </>
        ) : (
          state.outcomeText
        )}
      </p>
      <button
        type="button"
        className="icon-button"
        aria-label="Dismiss update notice"
        title="Dismiss update notice"
        onClick={() => dismissUpdateNotice(notice)}
      >
        ×
      </button>
    </div>
  );
}
