import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import { dualEngine, isConnected, type FrameState, type FrameStore } from '../state/frameState';
import { LIVE_VIEW_HEIGHT, LIVE_VIEW_WIDTH, liveViewContent } from './switcherPicture';
import './live-view.css';

function selectFrame(f: FrameState) {
  return {
    connected: isConnected(f.currentStatus),
    dual: dualEngine(f),
    superSources: f.switcherSuperSources,
    inputNames: f.inputNames,
  };
}

const selectEngine = (s: EditorState) => s.selectedEngine;

/** What the switcher holds now for the chosen engine, beside the stage that says what it will hold. */
export function LiveView({ store, frame }: { store: EditorStore; frame: FrameStore }) {
  const { connected, dual, superSources, inputNames } = useStoreSelection(frame, selectFrame);
  const engine = useStoreSelection(store, selectEngine);
  const content = liveViewContent({ connected, superSources, engine, inputNames });
  return (
    <aside className="live-view">
      <div className="live-view-caption">
        <span>Switcher now</span>
        {/* Kept in place with one engine too, so the drawing never moves when a second appears. */}
        <span className={dual ? undefined : 'live-view-engine-hidden'}>SuperSource {engine + 1}</span>
      </div>
      <div className="live-view-screen" role="img" aria-label="Switcher now">
        {content.kind === 'text' ? (
          <p className="live-view-text">{content.text}</p>
        ) : (
          <svg viewBox={`0 0 ${LIVE_VIEW_WIDTH} ${LIVE_VIEW_HEIGHT}`} aria-hidden="true" focusable="false">
            {content.outlines.map((outline) => (
              <g key={outline.id} data-box={outline.id + 1}>
                <rect
                  x={outline.left}
                  y={outline.top}
                  width={outline.width}
                  height={outline.height}
                  fill={outline.colour}
                  fillOpacity={0.14}
                  stroke={outline.colour}
                  strokeWidth={1.5}
                  vectorEffect="non-scaling-stroke"
                />
                <text
                  x={outline.left + outline.width / 2}
                  y={outline.top + outline.height / 2}
                  textAnchor="middle"
                  dominantBaseline="central"
                  className="live-view-label"
                >
                  {outline.label}
                </text>
              </g>
            ))}
          </svg>
        )}
      </div>
    </aside>
  );
}
