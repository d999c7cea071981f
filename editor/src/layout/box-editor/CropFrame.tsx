import { useRef, type PointerEvent as ReactPointerEvent } from 'react';
import type { Edge } from '../types';
import { editWorkingPose, setCrop, type EditorState, type EditorStore } from '../../state';
import { useStoreSelection } from '../../state/useStore';
import { deepCopy } from '../../util/clone';
import { cropFrameLayout, handleDragValue, segmentDrag, type FrameRect, type SegmentPress } from '../cropEditing';

const HANDLES: { edge: Edge; name: string }[] = [
  { edge: 'top', name: 'Adjust top crop' },
  { edge: 'right', name: 'Adjust right crop' },
  { edge: 'bottom', name: 'Adjust bottom crop' },
  { edge: 'left', name: 'Adjust left crop' },
];

function pct(value: number | undefined): string | undefined {
  return value === undefined ? undefined : `${value}%`;
}

// A copy, since the crop changes in place.
const selectCrop = (s: EditorState) => ({ ...s.workingPose.crop });

/** The whole uncropped source picture, with the visible segment on it. */
export function CropFrame({ store }: { store: EditorStore }) {
  const crop = useStoreSelection(store, selectCrop);
  const frameRef = useRef<HTMLDivElement>(null);
  const segmentPress = useRef<SegmentPress | null>(null);
  const layout = cropFrameLayout(crop);

  function frameRect(): FrameRect {
    const r = frameRef.current!.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }

  function dragHandle(edge: Edge, event: ReactPointerEvent) {
    setCrop(store, edge, handleDragValue(edge, { x: event.clientX, y: event.clientY }, frameRect()), true);
  }

  function capture(event: ReactPointerEvent) {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
  }

  return (
    <div className="crop-frame" ref={frameRef} aria-label="Crop editor" role="group">
      <button
        type="button"
        className="crop-segment"
        aria-label="Move cropped segment"
        data-pointer-gesture=""
        style={{
          left: pct(layout.segment.left),
          right: pct(layout.segment.right),
          top: pct(layout.segment.top),
          bottom: pct(layout.segment.bottom),
        }}
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          const pose = store.getState().workingPose;
          segmentPress.current = { pointer: { x: event.clientX, y: event.clientY }, x: pose.x, y: pose.y, crop: deepCopy(pose.crop) };
          capture(event);
        }}
        onPointerMove={(event) => {
          const press = segmentPress.current;
          if (!press || !event.currentTarget.hasPointerCapture(event.pointerId)) return;
          const moved = segmentDrag(press, store.getState().workingPose.size, { x: event.clientX, y: event.clientY }, frameRect());
          editWorkingPose(store, (pose) => {
            pose.x = moved.x;
            pose.y = moved.y;
            pose.crop = moved.crop;
          });
        }}
        onPointerUp={() => (segmentPress.current = null)}
        onPointerCancel={() => (segmentPress.current = null)}
      />
      {HANDLES.map(({ edge, name }) => {
        const place = layout.handles[edge];
        return (
          <button
            key={edge}
            type="button"
            className={`crop-handle crop-handle-${edge}`}
            aria-label={name}
            data-pointer-gesture=""
            style={{ left: pct(place.left), right: pct(place.right), top: pct(place.top), bottom: pct(place.bottom) }}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              capture(event);
              dragHandle(edge, event);
            }}
            onPointerMove={(event) => {
              if (event.currentTarget.hasPointerCapture(event.pointerId)) dragHandle(edge, event);
            }}
          />
        );
      })}
    </div>
  );
}
