import { toggleHideCut, type EditorStore } from '../../state';

/** In the source field's heading: hides the change of input by leaving and coming back. */
export function HideCutToggle({ store, sourceTransition }: { store: EditorStore; sourceTransition: string }) {
  const active = sourceTransition === 'hide-cut';
  return (
    <button
      type="button"
      className={active ? 'heading-toggle active' : 'heading-toggle'}
      aria-label="Hide cut"
      title="Hide cut"
      aria-pressed={active}
      onClick={() => toggleHideCut(store)}
    >
      Hide cut
    </button>
  );
}
