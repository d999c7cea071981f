import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import './recall.css';
import { dualEngine, type FrameStore } from '../state/frameState';
import { chooseEngine } from './engineChoice';

const ENGINES = [0, 1] as const;

function selectEngine(s: EditorState) {
  return { selectedEngine: s.selectedEngine, previewRunning: s.previewRunning };
}

/**
 * The choice of SuperSource engine; there is only something to choose on a switcher with two. With
 * one it keeps its place, hidden, so that nothing beside or below it moves when a second appears.
 */
export function EngineSwitch({ store, frame }: { store: EditorStore; frame: FrameStore }) {
  const { selectedEngine, previewRunning } = useStoreSelection(store, selectEngine);
  const shown = useStoreSelection(frame, dualEngine);
  return (
    <div className={shown ? 'engine-switch' : 'engine-switch engine-switch-hidden'} aria-hidden={shown ? undefined : true}>
      <span className="engine-label">SuperSource</span>
      <div className="segmented" role="group" aria-label="SuperSource engine">
        {ENGINES.map((engine) => (
          <button
            key={engine}
            type="button"
            aria-label={`SuperSource ${engine + 1}`}
            aria-pressed={selectedEngine === engine}
            className={selectedEngine === engine ? 'active' : undefined}
            disabled={previewRunning || !shown}
            onClick={() => chooseEngine(store, engine)}
          >
            {engine + 1}
          </button>
        ))}
      </div>
    </div>
  );
}
