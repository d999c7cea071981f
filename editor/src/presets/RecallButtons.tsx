import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import type { FrameState, FrameStore } from '../state/frameState';
import type { PreviewSurface } from '../layout/stage/previewSurface';
import { serviceIsDown } from '../client/serviceRecovery';
import { applyAgain, applyToSwitcher, applyTooltip, canApply, canApplyAgain, recallRunning, type RecallClient } from './recall';
import { canPreview, previewLayout, type PreviewClient } from './previewPlayer';
import { pagePlatform, withShortcut } from './showKeys';

interface RecallButtonsProps {
  store: EditorStore;
  frame: FrameStore;
  client: RecallClient & PreviewClient;
  stage(): PreviewSurface | null;
}

// Followed member by member, so a drag on the stage or a status poll that changes none of them
// redraws nothing here.
function selectEditor(s: EditorState) {
  return { activePresetId: s.activePresetId, previewRunning: s.previewRunning, recalling: recallRunning(s) };
}

function selectFrame(f: FrameState) {
  return {
    connectUnderWay: f.connectUnderWay,
    mode: f.currentStatus?.mode ?? null,
    serviceDown: serviceIsDown(f.serviceRecovery),
  };
}

function PlayIcon() {
  return (
    <svg className="recall-icon" viewBox="0 0 16 16" width="12" height="12" aria-hidden="true" focusable="false">
      <path d="M4.5 3v10l8-5z" fill="currentColor" />
    </svg>
  );
}

/** An arrow into the output while idle; a turning ring while the move plays. */
function ApplyIcon({ busy }: { busy: boolean }) {
  return (
    <svg
      className={busy ? 'recall-icon recall-icon-busy' : 'recall-icon'}
      viewBox="0 0 16 16"
      width="12"
      height="12"
      aria-hidden="true"
      focusable="false"
    >
      {busy ? (
        <circle cx="8" cy="8" r="5.5" fill="none" stroke="currentColor" strokeWidth="2" strokeDasharray="22 13" strokeLinecap="round" />
      ) : (
        <path
          d="M2 8h8M7 4.5 10.5 8 7 11.5M13.5 3v10"
          fill="none"
          stroke="currentColor"
          strokeWidth="1.8"
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      )}
    </svg>
  );
}

/**
 * "Preview" plays the move on the stage; "Apply" sends it to the switcher. While a recall's move
 * plays, Apply says so and stays enabled: pressing it again sends a newer recall that takes over.
 */
export function RecallButtons({ store, frame, client, stage }: RecallButtonsProps) {
  const editor = useStoreSelection(store, selectEditor);
  const status = useStoreSelection(frame, selectFrame);
  const platform = pagePlatform();
  return (
    <div className="recall-buttons">
      <button
        type="button"
        className="recall-button"
        title={withShortcut('Preview the current editor layout', 'preview', platform)}
        disabled={!canPreview(editor, status)}
        onClick={() => void previewLayout({ client, editor: store, frame, stage })}
      >
        <PlayIcon />
        Preview
      </button>
      <button
        type="button"
        className={editor.recalling ? 'recall-button recall-apply recall-apply-busy' : 'recall-button recall-apply'}
        aria-busy={editor.recalling}
        title={status.serviceDown ? applyTooltip(status.mode, true) : withShortcut(applyTooltip(status.mode), 'apply', platform)}
        disabled={!canApply(editor, status)}
        onClick={() => void applyToSwitcher({ client, editor: store, frame })}
      >
        <ApplyIcon busy={editor.recalling} />
        Apply
      </button>
    </div>
  );
}

interface ApplyAgainProps {
  store: EditorStore;
  frame: FrameStore;
  client: RecallClient;
}

function selectCutShort(s: EditorState) {
  return { cutShortRecall: s.cutShortRecall };
}

function selectServiceDown(f: FrameState) {
  return { serviceDown: serviceIsDown(f.serviceRecovery), statusKnown: f.currentStatus !== null };
}

/** The way back after a move the service's stop cut short: shown with the banner's words about it. */
export function ApplyAgainButton({ store, frame, client }: ApplyAgainProps) {
  const editor = useStoreSelection(store, selectCutShort);
  const service = useStoreSelection(frame, selectServiceDown);
  if (editor.cutShortRecall === null) return null;
  return (
    <button
      type="button"
      disabled={!canApplyAgain(editor, service)}
      title={service.serviceDown ? applyTooltip(null, true) : 'Send the move that was cut short again'}
      onClick={() => void applyAgain({ client, editor: store, frame })}
    >
      Apply again
    </button>
  );
}
