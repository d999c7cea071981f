import { createElement, lazy, Suspense, useState, type ComponentType, type ReactElement } from 'react';
import { afterFirstFrameWhenIdle } from '../util/whenIdle';

/**
 * A component kept out of the page's first script, for what the first frame never shows (a modal layer
 * that opens later). Its script is fetched once the first frame is drawn and the page is idle, so the
 * fetch never delays the answer to an early press; once it is there the component renders at once,
 * as if it had never been apart, and only if asked for before that does it wait.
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
    /** Starts the fetch once the page is idle after its first frame; a failure surfaces where the component is rendered. */
    fetchWhenIdle: () => {
      void afterFirstFrameWhenIdle().then(() => fetchOnce().catch(() => undefined));
    },
  };
}
