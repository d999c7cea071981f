import type { ReactNode } from 'react';
import type { Edge } from '../types';
import {
  cropAspectOf,
  editWorkingPose,
  lockAspect,
  selectBox,
  setBoxEnabled,
  setBoxSource,
  setCrop,
  toggleAspectLink,
  type EditorState,
  type EditorStore,
} from '../../state';
import { useStoreSelection } from '../../state/useStore';
import { sourceOptionsFor, type FrameState, type FrameStore } from '../../state/frameState';
import { SIZE_RANGE, CROP_HORIZONTAL_FULL, CROP_VERTICAL_FULL, X_RANGE, Y_RANGE } from '../units';
import { aspectButtonActive, ASPECT_PRESETS, visibleResolution } from '../cropEditing';
import { CropFrame } from './CropFrame';
import { LinkIcon } from './LinkIcon';
import { NumberField } from '../../widgets/NumberField';
import { RETURNS_FOCUS } from '../stage/focusReturn';

interface BoxEditorProps {
  store: EditorStore;
  frame: FrameStore;
  /** A box chosen by its tab starts click cycling on the stage afresh. */
  onTabChosen(): void;
  /** How the selected box moves, which the page's motion controls edit. */
  motion: BoxMotionControls;
}

/** The controls of one box's motion, drawn in the selected box's column. */
export interface BoxMotionControls {
  /** Beside the heading of the box's source. */
  sourceToggle(index: number): ReactNode;
  /** Below the box's source. */
  transition(index: number): ReactNode;
}

const CROP_FIELDS: { edge: Edge; label: string; name: string; max: number }[] = [
  { edge: 'top', label: 'Top', name: 'Top crop value', max: CROP_VERTICAL_FULL },
  { edge: 'right', label: 'Right', name: 'Right crop value', max: CROP_HORIZONTAL_FULL },
  { edge: 'bottom', label: 'Bottom', name: 'Bottom crop value', max: CROP_VERTICAL_FULL },
  { edge: 'left', label: 'Left', name: 'Left crop value', max: CROP_HORIZONTAL_FULL },
];

// Typed geometry outside the switcher's ranges is not stored: a size below 70 leaves the box without
// width, and the aspect lock then has no crop to compute.
const ASPECT_ACCEPTED = { min: 0.01, max: Number.POSITIVE_INFINITY };

/**
 * What the column draws from the store. The other motion settings belong to the Transition section,
 * which follows them itself, so a timeline drag leaves the rest of the column alone.
 */
function drawnFrom(s: EditorState): string {
  const { cropAspectWidths, cropAspectHeights, cropAspectLinked, sourceTransitions } = s.motion;
  return JSON.stringify([
    s.poses,
    s.selectedBox,
    s.highlightedTab,
    s.workingPose,
    cropAspectWidths,
    cropAspectHeights,
    cropAspectLinked,
    sourceTransitions,
  ]);
}

export function BoxEditor({ store, frame, onTabChosen, motion }: BoxEditorProps) {
  useStoreSelection(store, drawnFrom, Object.is);
  const state = store.getState();
  const index = state.selectedBox;
  return (
    <aside className="box-editor">
      <h2>{index === null ? 'No selection' : `Box ${index + 1}`}</h2>
      <div className="box-tabs" role="group" aria-label="Boxes">
        {state.poses.map((_, i) => (
          <button
            key={i}
            type="button"
            className={state.highlightedTab === i ? 'active' : undefined}
            aria-pressed={state.highlightedTab === i}
            {...RETURNS_FOCUS}
            onClick={() => {
              onTabChosen();
              selectBox(store, i);
            }}
          >
            {i + 1}
          </button>
        ))}
      </div>
      {index !== null && <SelectedBox store={store} frame={frame} index={index} motion={motion} />}
    </aside>
  );
}

// The choices are replaced, never changed in place, when the switcher's inputs are read.
const selectSourceChoices = (s: FrameState) => s.sourceChoices;
const selectInputNames = (s: FrameState) => s.inputNames;

interface SelectedBoxProps {
  store: EditorStore;
  frame: FrameStore;
  index: number;
  motion: BoxMotionControls;
}

function SelectedBox({ store, frame, index, motion }: SelectedBoxProps) {
  const state = store.getState();
  const sourceChoices = useStoreSelection(frame, selectSourceChoices, Object.is);
  const inputNames = useStoreSelection(frame, selectInputNames, Object.is);
  const pose = state.poses[index]!;
  return (
    <div className="box-fields">
      <label className="check">
        <input type="checkbox" checked={pose.enabled} onChange={(e) => setBoxEnabled(store, index, e.target.checked)} />
        Enabled
      </label>
      {pose.enabled && (
        <div className="field">
          <div className="field-heading">
            <span id="source-heading">Source</span>
            {motion.sourceToggle(index)}
          </div>
          <select aria-labelledby="source-heading" value={pose.source} onChange={(e) => setBoxSource(store, index, Number(e.target.value))}>
            {sourceOptionsFor(sourceChoices, pose.source, inputNames).map((option) => (
              <option key={option.id} value={option.id} className={option.available ? undefined : 'unavailable'}>
                {option.label}
              </option>
            ))}
          </select>
        </div>
      )}
      {motion.transition(index)}
      {pose.enabled && <ScaleAndCrop store={store} index={index} />}
    </div>
  );
}

function ScaleAndCrop({ store, index }: { store: EditorStore; index: number }) {
  const state = store.getState();
  const working = state.workingPose;
  const aspect = cropAspectOf(state, index);
  const linkName = aspect.linked ? 'Unlock crop aspect ratio' : 'Lock crop aspect ratio';
  const setPosition = (member: 'x' | 'y' | 'size', value: number) =>
    editWorkingPose(store, (pose) => {
      pose[member] = value;
    });
  return (
    <section className="scale-crop" aria-labelledby="scale-crop-heading">
      <h3 id="scale-crop-heading">Scale &amp; Crop</h3>
      <label className="field">
        <span>Size</span>
        <NumberField
          label="Size value"
          value={working.size}
          min={SIZE_RANGE.min}
          max={SIZE_RANGE.max}
          accept={SIZE_RANGE}
          onValue={(v) => setPosition('size', v)}
        />
      </label>
      <input
        type="range"
        min={SIZE_RANGE.min}
        max={SIZE_RANGE.max}
        value={working.size}
        onChange={(e) => setPosition('size', Number(e.target.value))}
      />
      <div className="field">
        <span className="field-heading">Aspect</span>
        <div className="segmented">
          {ASPECT_PRESETS.map((preset) => {
            const active = aspectButtonActive(aspect, preset.width, preset.height);
            return (
              <button
                key={preset.label}
                type="button"
                className={active ? 'active' : undefined}
                aria-pressed={active}
                {...RETURNS_FOCUS}
                onClick={() => lockAspect(store, { width: preset.width, height: preset.height })}
              >
                {preset.label}
              </button>
            );
          })}
        </div>
        <div className="aspect-fields">
          <NumberField
            label="Crop aspect width"
            value={aspect.width}
            min={0.01}
            accept={ASPECT_ACCEPTED}
            onValue={(v) => lockAspect(store, { width: v })}
          />
          <button
            type="button"
            className={aspect.linked ? 'link active' : 'link'}
            aria-label={linkName}
            title={linkName}
            aria-pressed={aspect.linked}
            {...RETURNS_FOCUS}
            onClick={() => toggleAspectLink(store)}
          >
            <LinkIcon linked={aspect.linked} />
          </button>
          <NumberField
            label="Crop aspect height"
            value={aspect.height}
            min={0.01}
            accept={ASPECT_ACCEPTED}
            onValue={(v) => lockAspect(store, { height: v })}
          />
        </div>
      </div>
      {/* A fresh frame for each box, so no drag in progress carries over to another box. */}
      <CropFrame key={index} store={store} />
      <div className="crop-fields">
        {CROP_FIELDS.map((field) => (
          <label key={field.edge} className="field">
            <span>{field.label}</span>
            <NumberField
              label={field.name}
              value={working.crop[field.edge]}
              min={0}
              max={field.max}
              accept={{ min: 0, max: field.max }}
              onValue={(v) => setCrop(store, field.edge, v, false)}
            />
          </label>
        ))}
      </div>
      <div className="position-fields">
        <label className="field">
          <span>Pos: X</span>
          <NumberField label="X value" value={working.x} accept={X_RANGE} onValue={(v) => setPosition('x', v)} />
        </label>
        <label className="field">
          <span>Pos: Y</span>
          <NumberField label="Y value" value={working.y} accept={Y_RANGE} onValue={(v) => setPosition('y', v)} />
        </label>
      </div>
      <p className="readout">{`UHD: ${visibleResolution(working.crop, 3840, 2160)}`}</p>
      <p className="readout">{`HD: ${visibleResolution(working.crop, 1920, 1080)}`}</p>
    </section>
  );
}
