import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import { dualEngine, type FrameStore } from '../state/frameState';
import { chooseEngine } from './engineChoice';

const ENGINES = [0, 1] as const;

function selectEngine(s: EditorState) {
  return { selectedEngine: s.selectedEngine, previewRunning: s.previewRunning };
}

/** The choice of SuperSource engine; there is only something to choose on a switcher with two. */
export function EngineSwitch({ store, frame }: { store: EditorStore; frame: FrameStore }) {
  const { selectedEngine, previewRunning } = useStoreSelection(store, selectEngine);
  const shown = useStoreSelection(frame, dualEngine);
  if (!shown) return null;
  return (
    <div className="engine-switch">
      <span className="engine-label">SuperSource</span>
      <div className="segmented" role="group" aria-label="SuperSource engine">
        {ENGINES.map((engine) => (
          <button
            key={engine}
            type="button"
            aria-label={`SuperSource ${engine + 1}`}
            aria-pressed={selectedEngine === engine}
            className={selectedEngine === engine ? 'active' : undefined}
            disabled={previewRunning}
            onClick={() => chooseEngine(store, engine)}
          >
            {engine + 1}
          </button>
        ))}
      </div>
    </div>
  );
}
