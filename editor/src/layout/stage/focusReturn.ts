/**
 * Controls that only set something about the stage (a box tab, the aspect buttons, the grid
 * choices) carry this attribute. A pointer click on one hands the focus back to the stage, so the
 * arrow keys and Control/Command-Z act on the stage again at once; a control reached and pressed
 * with the keyboard keeps the focus, so keyboard users keep their place.
 */
export const RETURNS_FOCUS = { 'data-returns-focus': '' } as const;

export function installFocusReturn(stage: HTMLElement): () => void {
  let pending = 0;
  const onClick = (event: MouseEvent) => {
    // A click made by Enter or Space counts no presses.
    if (event.detail === 0) return;
    if (!(event.target instanceof Element) || !event.target.closest('[data-returns-focus]')) return;
    // After the click's own default action: a label's click goes on to focus its check box.
    window.clearTimeout(pending);
    pending = window.setTimeout(() => stage.focus({ preventScroll: true }));
  };
  document.addEventListener('click', onClick);
  return () => {
    window.clearTimeout(pending);
    document.removeEventListener('click', onClick);
  };
}
