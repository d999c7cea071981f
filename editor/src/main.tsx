import { StrictMode, useEffect, useLayoutEffect, type ReactNode } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { App } from './App';
import { endFirstFrame, holdsFirstFrame, takeHeldInput } from './firstFrameHandover';
import { replayHeldInput } from './util/heldInput';
import './index.css';

/**
 * Runs after every other layout effect of the first commit: the stage is built by then. What was
 * pressed or typed on the first frame is given to the page after every other effect of that commit
 * too, once the page's own listeners are there.
 */
function FirstFrameHandover({ root, children }: { root: HTMLElement; children: ReactNode }) {
  useLayoutEffect(() => endFirstFrame(root), [root]);
  useEffect(() => replayHeldInput(takeHeldInput()), []);
  return children;
}

const root = document.getElementById('root');
if (root) {
  const page = (
    <StrictMode>
      <FirstFrameHandover root={root}>
        <App />
      </FirstFrameHandover>
    </StrictMode>
  );
  if (holdsFirstFrame(root)) {
    // The first frame is this render's own markup: React takes it over instead of making it again.
    // Were they ever to differ, React renders the page afresh; the message names the fault.
    hydrateRoot(root, page, {
      onRecoverableError: (error) => console.error('The page could not take over its first frame:', error),
    });
  } else {
    createRoot(root).render(page);
  }
}
