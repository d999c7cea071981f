import { lazy, type ComponentType } from 'react';
import { afterFirstFrame } from '../util/afterFirstFrame';

/**
 * A component kept out of the page's first script, for what the first frame never shows (a modal layer
 * that opens later). Its script is fetched once the first frame is drawn, so that by the time it is
 * asked for it is there, and opening it waits at most for one more render.
 */
export function lazyComponent<P extends object>(load: () => Promise<ComponentType<P>>) {
  let loading: Promise<{ default: ComponentType<P> }> | undefined;
  const fetchOnce = () => (loading ??= load().then((component) => ({ default: component })));
  return {
    Component: lazy(fetchOnce),
    /** Starts the fetch after the first frame; a failure surfaces where the component is rendered. */
    fetchAfterFirstFrame: () => {
      void afterFirstFrame().then(() => fetchOnce().catch(() => undefined));
    },
  };
}
