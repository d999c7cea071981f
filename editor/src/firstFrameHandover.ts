// The built page's root holds a first frame, made when the page was built (src/firstFrame.tsx), until
// the live page's first render takes it over.
import type { HeldInput } from './util/heldInput';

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

/**
 * Where the page's inline script keeps the presses and keys that arrive while the first frame is
 * shown, until the live page takes them (scripts/firstFrameHtml.ts writes that script).
 */
export const HELD_INPUT = '__orvantaHeldInput';

/** What arrived while the first frame was shown; the script holds nothing more after this. */
export function takeHeldInput(): HeldInput[] {
  const host = globalThis as { [HELD_INPUT]?: { take(): HeldInput[] } };
  const held = host[HELD_INPUT]?.take() ?? [];
  delete host[HELD_INPUT];
  return held;
}
