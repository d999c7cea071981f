// The built page's root holds a first frame, made when the page was built (src/firstFrame.tsx), until
// the live page's first render takes it over.

/** On the root while it holds the first frame. */
export const FIRST_FRAME_MARK = 'data-first-frame';

export function holdsFirstFrame(root: HTMLElement): boolean {
  return root.hasAttribute(FIRST_FRAME_MARK);
}

/** Called as the live page's first render is committed: the root becomes reachable. */
export function endFirstFrame(root: HTMLElement): void {
  if (!holdsFirstFrame(root)) return;
  root.removeAttribute(FIRST_FRAME_MARK);
  root.removeAttribute('inert');
  root.removeAttribute('aria-hidden');
}
