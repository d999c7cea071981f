import { memo } from 'react';
import {
  setBoxEasing,
  setBoxTransitionEnd,
  setBoxTransitionStart,
  setEntryBehavior,
  setExitBehavior,
  toggleEntryScaleFromZero,
  toggleExitScaleToZero,
  type EditorStore,
} from '../../state';
import { useStoreState } from '../../state/useStore';
import { NumberField } from '../../widgets/NumberField';
import { BEHAVIORS, EASINGS } from '../names';
import { durationPercentText, formatFraction, windowTimesRow } from '../timing';
import { Timeline } from './Timeline';

// Start and end are fractions of the whole move; a typed value outside it is not stored.
const FRACTION_ACCEPTED = { min: 0, max: 1 };

/** The selected box's timing and its way in and out, shown whether the box is enabled or not. */
export function TransitionSection({ store, index }: { store: EditorStore; index: number }) {
  const { motion } = useStoreState(store);
  const start = motion.transitionStarts[index]!;
  const end = motion.transitionEnds[index]!;
  const easing = motion.transitionEasings[index]!;
  const times = windowTimesRow(start, end, motion.transitionDurationMs);
  return (
    <section className="transition" aria-labelledby="transition-heading">
      <h3 id="transition-heading">Transition</h3>
      <div className="transition-fields">
        <label className="field">
          <span>Start</span>
          <NumberField
            label="Box transition start"
            value={start}
            min={0}
            max={1}
            step={0.01}
            accept={FRACTION_ACCEPTED}
            format={formatFraction}
            onValue={(v) => setBoxTransitionStart(store, index, v)}
          />
        </label>
        <label className="field">
          <span>End</span>
          <NumberField
            label="Box transition end"
            value={end}
            min={0}
            max={1}
            step={0.01}
            accept={FRACTION_ACCEPTED}
            format={formatFraction}
            onValue={(v) => setBoxTransitionEnd(store, index, v)}
          />
        </label>
        <div className="field">
          <span>Duration:</span>
          <output aria-label="Box transition duration percentage">{durationPercentText(start, end)}</output>
        </div>
      </div>
      <EasingField store={store} index={index} easing={easing} />
      <Timeline store={store} index={index} start={start} end={end} easing={easing} />
      <div className="timeline-times readout">
        <span>{times.origin}</span>
        <span>{times.window}</span>
        <span>{times.whole}</span>
      </div>
      <div className="entry-exit">
        <OffStageField store={store} index={index} side="entry" scaled={motion.entryScaleFromZero[index]!} behavior={motion.entryBehaviors[index]!} />
        <OffStageField store={store} index={index} side="exit" scaled={motion.exitScaleToZero[index]!} behavior={motion.exitBehaviors[index]!} />
      </div>
    </section>
  );
}

const SIDES = {
  entry: { title: 'Entry', toggle: 'Scale up', toggleName: 'Scale up from zero', flip: toggleEntryScaleFromZero, choose: setEntryBehavior },
  exit: { title: 'Exit', toggle: 'Scale down', toggleName: 'Scale down to zero', flip: toggleExitScaleToZero, choose: setExitBehavior },
} as const;

interface OffStageFieldProps {
  store: EditorStore;
  index: number;
  side: keyof typeof SIDES;
  scaled: boolean;
  behavior: string;
}

/**
 * Where a box comes in from or leaves to, and whether it grows from or shrinks to the smallest size.
 * Memoised: a timeline drag redraws the section on every move and leaves these lists as they are.
 */
const OffStageField = memo(function OffStageField({ store, index, side, scaled, behavior }: OffStageFieldProps) {
  const { title, toggle, toggleName, flip, choose } = SIDES[side];
  return (
    <div className="field">
      <div className="field-heading">
        <span>{title}</span>
        <button
          type="button"
          className={scaled ? 'heading-toggle active' : 'heading-toggle'}
          aria-label={toggleName}
          title={toggleName}
          aria-pressed={scaled}
          onClick={() => flip(store, index)}
        >
          {toggle}
        </button>
      </div>
      <select aria-label={title} value={behavior} onChange={(e) => choose(store, index, e.target.value)}>
        {BEHAVIORS.some((choice) => choice.name === behavior) ? null : <option value={behavior}>{behavior}</option>}
        {BEHAVIORS.map((choice) => (
          <option key={choice.name} value={choice.name}>
            {choice.label}
          </option>
        ))}
      </select>
    </div>
  );
});

const EasingField = memo(function EasingField({ store, index, easing }: { store: EditorStore; index: number; easing: string }) {
  return (
    <label className="field">
      <span>Easing</span>
      <select aria-label="Box transition easing" value={easing} onChange={(e) => setBoxEasing(store, index, e.target.value)}>
        {EASINGS.some((choice) => choice.name === easing) ? null : <option value={easing}>{easing}</option>}
        {EASINGS.map((choice) => (
          <option key={choice.name} value={choice.name}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
});
