import { createElement, lazy, Suspense, useState, type ComponentType, type ReactElement } from 'react';
import { afterFirstFrame } from '../util/afterFirstFrame';

/**
 * A component kept out of the page's first script, for what the first frame never shows (a modal layer
 * that opens later). Its script is fetched once the first frame is drawn; once it is there the component
 * renders at once, as if it had never been apart, and only if asked for before that does it wait.
 */
export function lazyComponent<P extends object>(load: () => Promise<ComponentType<P>>) {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | undefined;
  const fetchOnce = () =>
    (loading ??= load().then((component) => {
      loaded = component;
      return { default: component };
    }));
  const Waiting = lazy(fetchOnce);
  // Which of the two is chosen once, when it appears, so that the script arriving never remounts it.
  function Layer(props: P): ReactElement {
    const [ready] = useState(() => loaded);
    if (ready) return createElement(ready, props);
    return createElement(Suspense, { fallback: null }, createElement(Waiting, props));
  }
  return {
    render: (props: P): ReactElement => createElement(Layer, props),
    /** Starts the fetch after the first frame; a failure surfaces where the component is rendered. */
    fetchAfterFirstFrame: () => {
      void afterFirstFrame().then(() => fetchOnce().catch(() => undefined));
    },
  };
}
