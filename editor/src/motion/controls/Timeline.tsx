import { useRef, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { placeTransitionWindow, nudgeBoxTransitionWindow, setBoxTransitionEnd, setBoxTransitionStart, type EditorStore } from '../../state';
import { dragTransitionWindow, timelineWindowFill, timelineWindowPlace, WINDOW_KEY_STEP, type WindowDragStart } from '../timing';

interface TimelineProps {
  store: EditorStore;
  index: number;
  start: number;
  end: number;
  easing: string;
}

const KEY_STEPS: Record<string, number> = { ArrowLeft: -WINDOW_KEY_STEP, ArrowRight: WINDOW_KEY_STEP };

/**
 * The box's window on a bar that stands for the whole move. The window is dragged as a whole; the
 * two sliders over the bar move its start and end, and only their thumbs take the pointer, so a
 * press on the window between them reaches the window.
 */
export function Timeline({ store, index, start, end, easing }: TimelineProps) {
  const bar = useRef<HTMLDivElement>(null);
  const drag = useRef<WindowDragStart | null>(null);
  const place = timelineWindowPlace(start, end);

  function onPress(event: ReactPointerEvent<HTMLButtonElement>) {
    if (event.button !== 0) return;
    const { motion } = store.getState();
    drag.current = { pressedAcross: event.clientX, start: motion.transitionStarts[index]!, end: motion.transitionEnds[index]! };
    // No text selection or native drag while the window moves; the focus still comes for the keys.
    event.preventDefault();
    event.currentTarget.focus();
    event.currentTarget.setPointerCapture(event.pointerId);
  }

  function onMove(event: ReactPointerEvent<HTMLButtonElement>) {
    const pressed = drag.current;
    if (!pressed || !bar.current || !event.currentTarget.hasPointerCapture(event.pointerId)) return;
    const width = bar.current.getBoundingClientRect().width;
    if (width <= 0) return;
    placeTransitionWindow(store, index, dragTransitionWindow(pressed, event.clientX, width));
  }

  function onKey(event: KeyboardEvent<HTMLButtonElement>) {
    const step = KEY_STEPS[event.key];
    if (step === undefined || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    nudgeBoxTransitionWindow(store, index, step);
  }

  const forget = () => (drag.current = null);
  return (
    <div className="timeline" ref={bar}>
      <div className="timeline-mark" style={{ left: '25%' }} />
      <div className="timeline-mark" style={{ left: '50%' }} />
      <div className="timeline-mark" style={{ left: '75%' }} />
      <button
        type="button"
        className="timeline-window"
        aria-label="Move transition range"
        data-pointer-gesture=""
        style={{ left: `${place.left}%`, width: `${place.width}%`, background: timelineWindowFill(easing) }}
        onPointerDown={onPress}
        onPointerMove={onMove}
        onPointerUp={forget}
        onPointerCancel={forget}
        onLostPointerCapture={forget}
        onKeyDown={onKey}
      />
      <input
        type="range"
        className="timeline-handle"
        aria-label="Transition start point"
        min={0}
        max={1}
        step={0.01}
        value={start}
        onChange={(e) => setBoxTransitionStart(store, index, Number(e.target.value))}
      />
      <input
        type="range"
        className="timeline-handle"
        aria-label="Transition end point"
        min={0}
        max={1}
        step={0.01}
        value={end}
        onChange={(e) => setBoxTransitionEnd(store, index, Number(e.target.value))}
      />
    </div>
  );
}
