import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import type { FrameState, FrameStore } from '../state/frameState';
import type { PreviewSurface } from '../layout/stage/previewSurface';
import { serviceIsDown } from '../client/serviceRecovery';
import { applyAgain, applyToSwitcher, applyTooltip, canApply, canApplyAgain, type RecallClient } from './recall';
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
  return { activePresetId: s.activePresetId, previewRunning: s.previewRunning };
}

function selectFrame(f: FrameState) {
  return {
    connectUnderWay: f.connectUnderWay,
    mode: f.currentStatus?.mode ?? null,
    serviceDown: serviceIsDown(f.serviceRecovery),
  };
}

/** "Preview" plays the move on the stage; "Apply" sends it to the switcher. */
export function RecallButtons({ store, frame, client, stage }: RecallButtonsProps) {
  const editor = useStoreSelection(store, selectEditor);
  const status = useStoreSelection(frame, selectFrame);
  const platform = pagePlatform();
  return (
    <div className="recall-buttons">
      <button
        type="button"
        title={withShortcut('Preview the current editor layout', 'preview', platform)}
        disabled={!canPreview(editor, status)}
        onClick={() => void previewLayout({ client, editor: store, frame, stage })}
      >
        Preview
      </button>
      <button
        type="button"
        title={status.serviceDown ? applyTooltip(status.mode, true) : withShortcut(applyTooltip(status.mode), 'apply', platform)}
        disabled={!canApply(editor, status)}
        onClick={() => void applyToSwitcher({ client, editor: store, frame })}
      >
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
