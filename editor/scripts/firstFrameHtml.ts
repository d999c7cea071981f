import { FIRST_FRAME_MARK, STAGE_SKETCH_CLASS } from '../src/firstFrameHandover.ts';

/** What the page's build makes of its first frame (see src/firstFrame.tsx). */
export interface FirstFrameParts {
  shell: string;
  page: string;
  sketch: { width: number; height: number };
  painter: string;
}

const EMPTY_ROOT = '<div id="root"></div>';

/** Text that stays inside an inline script: nothing in it can end the element or open a comment. */
function scriptSafe(text: string): string {
  return text.replace(/</g, '\\u003c');
}

/**
 * The first frame as it goes into the page: the root holding the frame as the Shell's page renders it,
 * out of reach of the pointer, the keyboard and assistive technology until the live page takes it
 * over; the frame as a plain browser renders it, which a script puts in its place outside the Shell;
 * and the stage's sketch, drawn by that script over the stage's place at the size the layout gives it
 * (outside the root, as the live page's markup has nothing there).
 */
export function firstFrameMarkup(frame: FirstFrameParts): string {
  if (/<\/script|<!--/i.test(frame.painter)) throw new Error('The stage painter cannot be put in an inline script');
  const script = [
    '(function () {',
    "var root = document.getElementById('root');",
    "var page = document.getElementById('first-frame-page');",
    'if (!window.__ORVANTA__) root.replaceChildren(page.content);',
    'page.remove();',
    `var paint = ${frame.painter};`,
    `var sketch = ${scriptSafe(JSON.stringify(frame.sketch))};`,
    "var holder = root.querySelector('.stage-holder');",
    'if (!holder || !(holder.clientWidth > 0)) return;',
    'var width = holder.clientWidth;',
    // The live stage's canvas gives its place the height; until then the sketch's does.
    'holder.style.height = Math.round((width * sketch.height) / sketch.width) + holder.offsetHeight - holder.clientHeight + "px";',
    'var place = holder.getBoundingClientRect();',
    "var canvas = document.createElement('canvas');",
    `canvas.className = '${STAGE_SKETCH_CLASS}';`,
    "canvas.setAttribute('aria-hidden', 'true');",
    "canvas.style.cssText = 'position: absolute; pointer-events: none; left: ' + (place.left + scrollX + holder.clientLeft) + 'px; top: ' + (place.top + scrollY + holder.clientTop) + 'px';",
    'document.body.appendChild(canvas);',
    'paint(canvas, sketch, width, window.devicePixelRatio || 1);',
    '})();',
  ].join('\n');
  return (
    `<div id="root" ${FIRST_FRAME_MARK} inert aria-hidden="true">${frame.shell}</div>` +
    `<template id="first-frame-page">${frame.page}</template>` +
    `<script>${script}</script>`
  );
}

/** `page` with the first frame in place of its empty root. */
export function withFirstFrame(page: string, frame: FirstFrameParts): string {
  const at = page.indexOf(EMPTY_ROOT);
  if (at < 0) throw new Error(`The page has no ${EMPTY_ROOT} to put its first frame in`);
  return page.slice(0, at) + firstFrameMarkup(frame) + page.slice(at + EMPTY_ROOT.length);
}
