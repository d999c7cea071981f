// Presses and keys that arrived before what they were aimed at could answer them, kept to be given
// to it once it can.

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

function modifiersOf(event: MouseEvent | KeyboardEvent): Modifiers {
  return { shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey };
}

/**
 * Keeps the presses of the main button made on `host` from now until they are taken, each with
 * whether it was let go meanwhile; taking them stops the keeping.
 */
export function holdPresses(host: HTMLElement): { take(): HeldPress[] } {
  const held: HeldPress[] = [];
  let last: HeldPress | null = null;
  const onDown = (event: PointerEvent) => {
    if (!event.isPrimary || event.button !== 0) return;
    last = { kind: 'press', x: event.clientX, y: event.clientY, released: false, ...modifiersOf(event) };
    held.push(last);
  };
  const onUp = (event: PointerEvent) => {
    if (event.isPrimary && last) last.released = true;
  };
  host.addEventListener('pointerdown', onDown);
  window.addEventListener('pointerup', onUp, true);
  return {
    take() {
      host.removeEventListener('pointerdown', onDown);
      window.removeEventListener('pointerup', onUp, true);
      return held.splice(0);
    },
  };
}
