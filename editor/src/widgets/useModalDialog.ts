import { useEffect, type RefObject } from 'react';

/**
 * Shows the dialog as a modal while the component is mounted and gives it the focus; when it goes,
 * the focus goes back to where it was, so the keyboard user carries on from the same place.
 */
export function useModalDialog(dialog: RefObject<HTMLDialogElement | null>, onShown?: () => void): void {
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!element.open) element.showModal();
    element.focus();
    onShown?.();
    return () => {
      if (element.open) element.close();
      if (before?.isConnected) before.focus();
    };
    // Shown once per mount: a new onShown each render must not show it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dialog]);
}
