/**
 * Controls that only set something about the stage (a box tab, the aspect buttons, the grid
 * choices) carry this attribute. A pointer click on one hands the focus back to the stage, so the
 * arrow keys and Control/Command-Z act on the stage again at once; a control reached and pressed
 * with the keyboard keeps the focus, so keyboard users keep their place.
 */
export const RETURNS_FOCUS = { 'data-returns-focus': '' } as const;

export function installFocusReturn(stage: HTMLElement): () => void {
  let pending = 0;
  const returnFocus = () => stage.focus({ preventScroll: true });
  const onClick = (event: MouseEvent) => {
    // A click made by Enter or Space counts no presses.
    if (event.detail === 0) return;
    if (!(event.target instanceof Element) || !event.target.closest('[data-returns-focus]')) return;
    window.clearTimeout(pending);
    // Handed back during the click itself, so that a key pressed straight after it reaches the
    // stage: a timer could still be waiting, as the browser runs input before timers. A label's
    // click goes on to focus its check box and click that, which hands the focus back in its turn;
    // the timer is there for a label whose control takes no click.
    if (event.target instanceof HTMLLabelElement && event.target.control) pending = window.setTimeout(returnFocus);
    else returnFocus();
  };
  document.addEventListener('click', onClick);
  return () => {
    window.clearTimeout(pending);
    document.removeEventListener('click', onClick);
  };
}
