// The built page's root holds a first frame, made when the page was built (src/firstFrame.tsx), until
// the live page's first render takes it over. These name what the frame leaves for that moment.

/** On the root while it holds the first frame. */
export const FIRST_FRAME_MARK = 'data-first-frame';
/** The canvas the stage's sketch is drawn on, over the stage's place, outside the page's own markup. */
export const STAGE_SKETCH_CLASS = 'first-frame-stage';

export function holdsFirstFrame(root: HTMLElement): boolean {
  return root.hasAttribute(FIRST_FRAME_MARK);
}

/**
 * Called as the live page's first render is committed, with the stage already built: the root becomes
 * reachable, the sketch goes, and the stage's place takes its height from the stage again.
 */
export function endFirstFrame(root: HTMLElement): void {
  if (!holdsFirstFrame(root)) return;
  root.removeAttribute(FIRST_FRAME_MARK);
  root.removeAttribute('inert');
  root.removeAttribute('aria-hidden');
  document.querySelector(`.${STAGE_SKETCH_CLASS}`)?.remove();
  root.querySelector<HTMLElement>('.stage-holder')?.style.removeProperty('height');
}
