import { renderToString } from 'react-dom/server';
import { App } from './App';
import type { OrvantaBridge } from './client/bridge';
import { sourceLabel } from './layout/stage/labels';
import { paintStageSketch, stageSketch, type StageSketch } from './layout/stage/sketch';
import { initialEditorState } from './state';

/** The page's first frame, made when the page is built: its markup and the stage drawn in it. */
export interface FirstFrame {
  html: string;
  sketch: StageSketch;
  /** The source text of the function that draws `sketch`, to run in the page before any module. */
  painter: string;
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

/** The frame the page shows inside the Shell before the service or the Shell has answered. */
export function renderFirstFrame(): FirstFrame {
  const host = globalThis as { __ORVANTA__?: OrvantaBridge };
  host.__ORVANTA__ = notAsked;
  try {
    return {
      html: renderToString(<App />),
      sketch: stageSketch(initialEditorState(), (source) => sourceLabel(source, new Map())),
      painter: paintStageSketch.toString(),
    };
  } finally {
    delete host.__ORVANTA__;
  }
}
