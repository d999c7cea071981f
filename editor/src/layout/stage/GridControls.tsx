import { gridSubdivisionsInUse, subdivisionSliderRange } from '../grid';
import { chooseGridAspect, setGridSubdivisions, setSnapEnabled, type EditorStore } from '../../state';
import { useStoreState } from '../../state/useStore';
import { RETURNS_FOCUS } from './focusReturn';

export function GridControls({ store }: { store: EditorStore }) {
  const state = useStoreState(store);
  const { squareGrid } = state.grid;
  const range = subdivisionSliderRange(squareGrid);
  const subdivisions = gridSubdivisionsInUse(state.grid);
  return (
    <div className="grid-controls">
      <label className="check" {...RETURNS_FOCUS}>
        <input type="checkbox" checked={state.snapEnabled} onChange={(e) => setSnapEnabled(store, e.target.checked)} />
        Snap
      </label>
      <div className="segmented">
        <button
          type="button"
          aria-label="Square grid"
          title="Square grid"
          aria-pressed={squareGrid}
          className={squareGrid ? 'active' : undefined}
          {...RETURNS_FOCUS}
          onClick={() => chooseGridAspect(store, true)}
        >
          1:1
        </button>
        <button
          type="button"
          aria-label="16:9 grid"
          title="16:9 grid"
          aria-pressed={!squareGrid}
          className={squareGrid ? undefined : 'active'}
          {...RETURNS_FOCUS}
          onClick={() => chooseGridAspect(store, false)}
        >
          16:9
        </button>
      </div>
      {/* The value stays beside its slider when the controls wrap. */}
      <span className="grid-subdivisions">
        <input
          type="range"
          aria-label="Grid subdivisions"
          min={range.min}
          max={range.max}
          step={range.step}
          value={subdivisions}
          onChange={(e) => setGridSubdivisions(store, Number(e.target.value))}
        />
        <output className="grid-value">{subdivisions}</output>
      </span>
    </div>
  );
}
