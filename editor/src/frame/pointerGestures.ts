import { gestureEnded, pointerGestureReleased, pointerGestureStarted, type EditorStore } from '../state';

/** Controls whose whole drag is one edit: number fields, sliders and the crop frame's parts. */
function startsGesture(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement && (target.type === 'number' || target.type === 'range')) return true;
  return target.closest('[data-pointer-gesture]') !== null;
}

/**
 * Seen before the control handles the press, so the control's changes during the drag fold into
 * the gesture; the same pointer's release anywhere, or the window losing the focus, ends it.
 */
export function installPointerGestures(store: EditorStore, view: Window = window): () => void {
  const down = (event: PointerEvent) => {
    if (event.button === 0 && startsGesture(event.target)) pointerGestureStarted(store, event.pointerId);
  };
  const up = (event: PointerEvent) => pointerGestureReleased(store, event.pointerId);
  const blur = () => gestureEnded(store);
  view.addEventListener('pointerdown', down, true);
  view.addEventListener('pointerup', up, true);
  view.addEventListener('pointercancel', up, true);
  view.addEventListener('blur', blur);
  return () => {
    view.removeEventListener('pointerdown', down, true);
    view.removeEventListener('pointerup', up, true);
    view.removeEventListener('pointercancel', up, true);
    view.removeEventListener('blur', blur);
  };
}
