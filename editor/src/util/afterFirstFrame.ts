/**
 * Settles once the page has drawn its first frame: right after that frame's callbacks, or after
 * 100 ms for a page that draws none (hidden), or at once where there are no frames at all.
 */
export function afterFirstFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function') return resolve();
    const fallback = setTimeout(resolve, 100);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}
