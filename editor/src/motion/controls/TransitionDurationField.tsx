import { setTransitionDuration, type EditorState, type EditorStore } from '../../state';
import { useStoreSelection } from '../../state/useStore';
import { NumberField } from '../../widgets/NumberField';
import { MAX_TRANSITION_DURATION_MS } from '../state';

// The service refuses a move longer than an hour; a typed duration it would refuse is not stored.
const DURATION_ACCEPTED = { min: 0, max: MAX_TRANSITION_DURATION_MS };

const selectDuration = (s: EditorState) => s.motion.transitionDurationMs;

/** The whole move's duration, in the stage header. */
export function TransitionDurationField({ store }: { store: EditorStore }) {
  const durationMs = useStoreSelection(store, selectDuration);
  return (
    <label className="transition-duration">
      <span>Transition</span>
      <NumberField
        label="Preset transition duration"
        value={durationMs}
        min={0}
        step={50}
        accept={DURATION_ACCEPTED}
        onValue={(v) => setTransitionDuration(store, v)}
      />
      <span>ms</span>
    </label>
  );
}
