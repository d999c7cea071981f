import { bannerError, dismissErrors, type EditorStore } from '../state';
import { useStoreState } from '../state/useStore';

/** One banner for every failure; the slot of highest precedence speaks. */
export function ErrorBanner({ store }: { store: EditorStore }) {
  const shown = bannerError(useStoreState(store));
  if (!shown) return null;
  return (
    <div className="error-banner" role="alert">
      <p className="error-text">{shown.message}</p>
      <button type="button" className="icon-button" aria-label="Dismiss error" title="Dismiss error" onClick={() => dismissErrors(store)}>
        ×
      </button>
    </div>
  );
}
