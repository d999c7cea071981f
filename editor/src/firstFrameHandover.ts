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

/**
 * Where the page's inline script keeps the presses and keys that arrive while the first frame is
 * shown, until the live page takes them (scripts/firstFrameHtml.ts writes that script).
 */
export const HELD_INPUT = '__orvantaHeldInput';

interface Modifiers {
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/** A press of the main button at a place in the window; `released` once it has been let go. */
export interface HeldPress extends Modifiers {
  kind: 'press';
  x: number;
  y: number;
  released: boolean;
}

export interface HeldKey extends Modifiers {
  kind: 'key';
  key: string;
  code: string;
}

export type HeldInput = HeldPress | HeldKey;

/** What arrived while the first frame was shown; the script holds nothing more after this. */
export function takeHeldInput(): HeldInput[] {
  const host = globalThis as { [HELD_INPUT]?: { take(): HeldInput[] } };
  const held = host[HELD_INPUT]?.take() ?? [];
  delete host[HELD_INPUT];
  return held;
}

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]';

function pointerInit(press: HeldPress, buttons: number): PointerEventInit {
  return {
    bubbles: true,
    cancelable: true,
    composed: true,
    clientX: press.x,
    clientY: press.y,
    button: 0,
    buttons,
    pointerId: 1,
    pointerType: 'mouse',
    isPrimary: true,
    shiftKey: press.shiftKey,
    ctrlKey: press.ctrlKey,
    altKey: press.altKey,
    metaKey: press.metaKey,
  };
}

/** The press given again where it was made, as the browser would have: pointer, mouse and click events. */
function replayPress(press: HeldPress): void {
  const target = document.elementFromPoint(press.x, press.y);
  if (!target) return;
  const down = pointerInit(press, 1);
  target.dispatchEvent(new PointerEvent('pointerdown', down));
  target.dispatchEvent(new MouseEvent('mousedown', down));
  // A press moves the focus to what it lands on; an event made by the page does not do that itself.
  const focusable = target.closest<HTMLElement>(FOCUSABLE);
  if (focusable && document.activeElement !== focusable) focusable.focus();
  if (!press.released) return;
  const up = pointerInit(press, 0);
  target.dispatchEvent(new PointerEvent('pointerup', up));
  target.dispatchEvent(new MouseEvent('mouseup', up));
  target.dispatchEvent(new MouseEvent('click', up));
}

function replayKey(key: HeldKey): void {
  const target = document.activeElement ?? document.body;
  const init: KeyboardEventInit = { bubbles: true, cancelable: true, composed: true, ...key };
  target.dispatchEvent(new KeyboardEvent('keydown', init));
  target.dispatchEvent(new KeyboardEvent('keyup', init));
}

/** Gives the live page, in their order, the presses and keys that arrived while the first frame was shown. */
export function replayHeldInput(held: readonly HeldInput[]): void {
  for (const input of held) {
    if (input.kind === 'press') replayPress(input);
    else replayKey(input);
  }
}
