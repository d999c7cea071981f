import { draggedValueText, precisionOf, stepOf, stepsTravelled, type DragStart } from './numberDrag';

function limit(attribute: string): number | null {
  if (attribute === '') return null;
  const value = Number(attribute);
  return Number.isFinite(value) ? value : null;
}

/**
 * Lets every number field in `root` be changed by dragging the pointer up or down. The field then
 * reports an input event as if the user had typed, so the views see no difference, and a change
 * event at the release.
 */
export function installNumberFieldDrag(root: HTMLElement): () => void {
  // The field's own setter, past React's tracking of the value, so the input event below is seen
  // as the user's.
  const valueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  let drag: { field: HTMLInputElement; pointerId: number; pressedY: number; start: DragStart; startText: string; moved: boolean } | null = null;

  function onDown(event: PointerEvent): void {
    const field = event.target;
    if (event.button !== 0 || !(field instanceof HTMLInputElement) || field.type !== 'number') return;
    const value = Number(field.value);
    if (field.value.trim() === '' || !Number.isFinite(value)) return;
    const stepAttribute = field.getAttribute('step');
    drag = {
      field,
      pointerId: event.pointerId,
      pressedY: event.clientY,
      moved: false,
      startText: field.value,
      start: {
        value,
        step: stepOf(stepAttribute),
        precision: precisionOf(stepAttribute),
        min: limit(field.min),
        max: limit(field.max),
      },
    };
    try {
      field.setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is already gone cannot be captured; the drag then simply never moves.
    }
  }

  function onMove(event: PointerEvent): void {
    if (!drag || event.pointerId !== drag.pointerId) return;
    const steps = stepsTravelled(drag.pressedY, event.clientY);
    if (!drag.moved && steps === 0) return;
    drag.moved = true;
    event.preventDefault();
    const text = draggedValueText(drag.start, steps);
    if (text === drag.field.value) return;
    valueSetter?.call(drag.field, text);
    drag.field.dispatchEvent(new Event('input', { bubbles: true }));
  }

  function onEnd(event: PointerEvent): void {
    if (!drag || event.pointerId !== drag.pointerId) return;
    const { field, pointerId, startText } = drag;
    drag = null;
    if (field.hasPointerCapture(pointerId)) field.releasePointerCapture(pointerId);
    // The release commits the dragged value, as leaving the field would after typing.
    if (field.value !== startText) field.dispatchEvent(new Event('change', { bubbles: true }));
  }

  // Pressing on selected text in the field and moving would start the browser's drag of that text,
  // which takes the pointer away from the field.
  function onDragStart(event: DragEvent): void {
    if (drag && event.target === drag.field) event.preventDefault();
  }

  root.addEventListener('dragstart', onDragStart);
  root.addEventListener('pointerdown', onDown);
  root.addEventListener('pointermove', onMove);
  root.addEventListener('pointerup', onEnd);
  root.addEventListener('pointercancel', onEnd);
  return () => {
    root.removeEventListener('dragstart', onDragStart);
    root.removeEventListener('pointerdown', onDown);
    root.removeEventListener('pointermove', onMove);
    root.removeEventListener('pointerup', onEnd);
    root.removeEventListener('pointercancel', onEnd);
  };
}
