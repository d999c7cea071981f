import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from 'react';
import { dragStarted, dropIndex, edgeScrollStep } from './rowDrop';

/** A row being dragged and the gap it would be dropped into. */
export interface RowDrag {
  id: string;
  fromIndex: number;
  slot: number;
}

interface Press {
  id: string;
  pointerId: number;
  x: number;
  y: number;
  dragging: boolean;
}

// What scrolls the list: the list itself where it scrolls in a region of its own, else the nearest
// ancestor that scrolls, else the page.
function scrollAreaOf(list: HTMLElement): Element {
  for (let at: HTMLElement | null = list; at !== null; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if ((overflowY === 'auto' || overflowY === 'scroll') && at.scrollHeight > at.clientHeight) return at;
  }
  return document.scrollingElement ?? document.documentElement;
}

// The part of the area on screen, from top to bottom.
function seenSpanOf(area: Element): [number, number] {
  if (area === document.scrollingElement || area === document.documentElement) return [0, window.innerHeight];
  const box = area.getBoundingClientRect();
  return [Math.max(box.top, 0), Math.min(box.bottom, window.innerHeight)];
}

/**
 * Rows of the list move by pointer drag: a press that travels a few pixels drags its row, the gap
 * under the pointer is where it lands, and the release drops it there (Escape or a cancelled pointer
 * drops nothing). Pointer events rather than the browser's drag and drop, so the drag behaves alike
 * in every engine the page runs in. The click that ends a drag loads nothing. Held near the top or
 * bottom of what scrolls the list, a drag scrolls it, so a row can travel the whole of a long library.
 * `place` says where the row would land with the pointer at a height on screen (the list draws only
 * the rows in view, so the rows in the document cannot say it).
 */
export function useRowDrag(
  list: RefObject<HTMLUListElement | null>,
  place: (id: string, clientY: number) => RowDrag | null,
  drop: (id: string, toIndex: number) => void,
) {
  const [drag, setDrag] = useState<RowDrag | null>(null);
  const press = useRef<Press | null>(null);
  const swallowClick = useRef(false);
  const stopListening = useRef<(() => void) | null>(null);
  const dropRef = useRef(drop);
  const placeRef = useRef(place);
  useLayoutEffect(() => {
    dropRef.current = drop;
    placeRef.current = place;
  });

  const end = useCallback(() => {
    stopListening.current?.();
    stopListening.current = null;
    press.current = null;
    setDrag(null);
  }, []);

  useEffect(() => end, [end]);

  const locate = (id: string, y: number): RowDrag | null => placeRef.current(id, y);
  // A move within the same gap changes nothing the list shows.
  const follow = (next: RowDrag | null) =>
    setDrag((now) =>
      now !== null && next !== null && now.id === next.id && now.fromIndex === next.fromIndex && now.slot === next.slot ? now : next,
    );

  const onPointerDown = (event: ReactPointerEvent<HTMLUListElement>) => {
    // A press after a drag's release starts afresh, whether or not that release made a click.
    swallowClick.current = false;
    if (event.button !== 0 || !event.isPrimary || press.current !== null) return;
    const row = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-preset-id]') : null;
    const id = row?.dataset.presetId;
    if (row == null || id === undefined || row.parentElement !== list.current) return;
    press.current = { id, pointerId: event.pointerId, x: event.clientX, y: event.clientY, dragging: false };
    let pointerY = event.clientY;
    let scrollFrame = 0;

    // One step per frame for as long as the pointer stays in an edge's zone and the area can go on.
    const scrollStep = () => {
      scrollFrame = 0;
      const held = press.current;
      if (held === null || !held.dragging || list.current === null) return;
      const area = scrollAreaOf(list.current);
      const [top, bottom] = seenSpanOf(area);
      const step = edgeScrollStep(pointerY, top, bottom);
      const before = area.scrollTop;
      if (step !== 0) area.scrollTop = before + step;
      if (area.scrollTop !== before) scrollFrame = requestAnimationFrame(scrollStep);
    };
    const move = (moved: PointerEvent) => {
      const held = press.current;
      if (held === null || moved.pointerId !== held.pointerId) return;
      if (!held.dragging && !dragStarted(moved.clientX - held.x, moved.clientY - held.y)) return;
      held.dragging = true;
      moved.preventDefault();
      pointerY = moved.clientY;
      follow(locate(held.id, pointerY));
      if (scrollFrame === 0) scrollFrame = requestAnimationFrame(scrollStep);
    };
    // Rows that scroll under a still pointer (the drag's own scrolling, or a wheel) change the gap.
    const scrolled = () => {
      if (press.current?.dragging) follow(locate(press.current.id, pointerY));
    };
    const release = (released: PointerEvent) => {
      const held = press.current;
      if (held === null || released.pointerId !== held.pointerId) return;
      const landing = held.dragging ? locate(held.id, released.clientY) : null;
      swallowClick.current = held.dragging;
      end();
      if (landing !== null) dropRef.current(landing.id, dropIndex(landing.fromIndex, landing.slot));
    };
    const cancel = (cancelled: PointerEvent) => {
      if (press.current !== null && cancelled.pointerId === press.current.pointerId) end();
    };
    const key = (pressed: KeyboardEvent) => {
      if (pressed.key !== 'Escape' || !press.current?.dragging) return;
      // Only the drag stops: the key reaches nothing else, so a running preview keeps going.
      pressed.preventDefault();
      pressed.stopPropagation();
      swallowClick.current = true;
      end();
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', release);
    window.addEventListener('pointercancel', cancel);
    window.addEventListener('keydown', key, true);
    window.addEventListener('scroll', scrolled, true);
    stopListening.current = () => {
      cancelAnimationFrame(scrollFrame);
      window.removeEventListener('scroll', scrolled, true);
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', release);
      window.removeEventListener('pointercancel', cancel);
      window.removeEventListener('keydown', key, true);
    };
  };

  const onClickCapture = (event: ReactMouseEvent) => {
    if (!swallowClick.current) return;
    swallowClick.current = false;
    event.preventDefault();
    event.stopPropagation();
  };

  return { drag, onPointerDown, onClickCapture };
}
