import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { rowRange, type RowGeometry, type RowRange } from './rowWindow';

/** What the list's rows and view measure; the guesses hold until the first row has been laid out. */
export interface ListMeasure {
  rowHeight: number;
  pitch: number;
  viewportHeight: number;
}

// A row as the style sheet draws it on a tall window; measured once a row is there.
const GUESS: ListMeasure = { rowHeight: 53, pitch: 57, viewportHeight: 600 };

function sameMeasure(a: ListMeasure, b: ListMeasure): boolean {
  return a.rowHeight === b.rowHeight && a.pitch === b.pitch && a.viewportHeight === b.viewportHeight;
}

function measureList(list: HTMLElement, before: ListMeasure): ListMeasure {
  const row = list.querySelector<HTMLElement>(':scope > .preset-row');
  const gap = parseFloat(getComputedStyle(list).rowGap) || 0;
  const rowHeight = row === null ? before.rowHeight : row.getBoundingClientRect().height;
  return { rowHeight, pitch: rowHeight + gap, viewportHeight: list.clientHeight };
}

export interface RowWindow {
  /** The list's scrolling element. */
  list: RefObject<HTMLUListElement | null>;
  range: RowRange;
  geometry: RowGeometry;
  /** Follows the list's own scrolling; a scroll within the rows already drawn draws nothing. */
  onScroll(): void;
  /** Scrolls the list to `top` and draws the rows there before the next frame. */
  scrollTo(top: number): void;
  /** The measures as they are now, for the handlers that run between renders. */
  current: RefObject<{ geometry: RowGeometry; viewportHeight: number }>;
}

/**
 * The rows of a list of `count` rows of one height that are drawn: those in view in the scrolling
 * list the answer's `list` is given to, and a few beyond. Re-renders only when that range changes, or when the list's view or
 * its rows change size (a resized window).
 */
export function useRowWindow(count: number): RowWindow {
  const list = useRef<HTMLUListElement>(null);
  const [measure, setMeasure] = useState(GUESS);
  const [scrollTop, setScrollTop] = useState(0);
  const geometry: RowGeometry = { count, rowHeight: measure.rowHeight, pitch: measure.pitch };
  const range = rowRange(scrollTop, measure.viewportHeight, geometry);
  const current = useRef({ geometry, viewportHeight: measure.viewportHeight, range });
  useLayoutEffect(() => {
    current.current = { geometry, viewportHeight: measure.viewportHeight, range };
  });

  const hasRows = count > 0;
  useLayoutEffect(() => {
    const element = list.current;
    if (!hasRows || element === null) return;
    const remeasure = () =>
      setMeasure((before) => {
        const next = measureList(element, before);
        return sameMeasure(before, next) ? before : next;
      });
    remeasure();
    const observer = new ResizeObserver(remeasure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [hasRows]);

  const onScroll = useCallback(() => {
    const element = list.current;
    if (element === null) return;
    const { geometry: now, viewportHeight, range: drawn } = current.current;
    const next = rowRange(element.scrollTop, viewportHeight, now);
    if (next.start !== drawn.start || next.end !== drawn.end) setScrollTop(element.scrollTop);
  }, []);

  const scrollTo = useCallback(
    (top: number) => {
      const element = list.current;
      if (element === null) return;
      element.scrollTo({ top });
      onScroll();
    },
    [onScroll],
  );

  return { list, range, geometry, onScroll, scrollTo, current };
}
