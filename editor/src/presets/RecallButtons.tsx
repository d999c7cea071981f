import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import type { FrameState, FrameStore } from '../state/frameState';
import type { PreviewSurface } from '../layout/stage/previewSurface';
import { applyToSwitcher, applyTooltip, canApply, type RecallClient } from './recall';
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
  return { connectUnderWay: f.connectUnderWay, mode: f.currentStatus?.mode ?? null };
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
        title={withShortcut(applyTooltip(status.mode), 'apply', platform)}
        disabled={!canApply(editor, status)}
        onClick={() => void applyToSwitcher({ client, editor: store, frame })}
      >
        Apply
      </button>
    </div>
  );
}
