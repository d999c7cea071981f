import { renderToString } from 'react-dom/server';
import { App } from './App';
import type { OrvantaBridge } from './client/bridge';

/**
 * The page's first frame, made when the page is built: its markup inside the Shell and in a plain
 * browser (they differ in the version line and the connection settings), the stage drawn in it.
 */
export interface FirstFrame {
  shell: string;
  page: string;
}

function unavailable(): never {
  throw new Error('The Shell cannot be asked anything while the first frame is made');
}

// Rendering asks nothing of the Shell (its answers arrive after the first frame); a question
// would fail the build instead of making a frame that never was.
const notAsked: OrvantaBridge = {
  invoke: unavailable,
  listen: unavailable,
  dialog: { open: unavailable, save: unavailable },
  readTextFile: unavailable,
  fetchUpdateFeed: unavailable,
  openUpdatePage: unavailable,
  updateHost: '',
};

function insideShell(): string {
  const host = globalThis as { __ORVANTA__?: OrvantaBridge };
  host.__ORVANTA__ = notAsked;
  try {
    return renderToString(<App />);
  } finally {
    delete host.__ORVANTA__;
  }
}

/**
 * The frame the page shows before the service or the Shell has answered: what the page's first render
 * makes, which then takes the frame over as its own.
 */
export function renderFirstFrame(): FirstFrame {
  return {
    shell: insideShell(),
    page: renderToString(<App />),
  };
}
