import { FIRST_FRAME_MARK, HELD_INPUT } from '../src/firstFrameHandover.ts';

/** What the page's build makes of its first frame (see src/firstFrame.tsx). */
export interface FirstFrameParts {
  shell: string;
  page: string;
}

const EMPTY_ROOT = '<div id="root"></div>';

/**
 * The first frame as it goes into the page: the root holding the frame as the Shell's page renders it,
 * out of reach of the pointer, the keyboard and assistive technology until the live page takes it
 * over, and the frame as a plain browser renders it, which a script puts in its place outside the
 * Shell. Inside the Shell nothing runs before the frame is painted.
 */
export function firstFrameMarkup(frame: FirstFrameParts): string {
  const script =
    "(function () { var page = document.getElementById('first-frame-page');" +
    " if (!window.__ORVANTA__) document.getElementById('root').replaceChildren(page.content); page.remove(); })();" +
    HOLD_INPUT;
  return (
    `<div id="root" ${FIRST_FRAME_MARK} inert aria-hidden="true">${frame.shell}</div>` +
    `<template id="first-frame-page">${frame.page}</template>` +
    `<script>${script}</script>`
  );
}

/**
 * Keeps, while the root holds the first frame, each press of the main button (where, and whether it
 * was let go) and each key, for the live page to replay (src/firstFrameHandover.ts): the frame
 * answers nothing itself, and what the user did on it is not lost.
 */
const HOLD_INPUT =
  "(function () { var root = document.getElementById('root'); var held = []; var press = null;" +
  ` var shown = function () { return root.hasAttribute('${FIRST_FRAME_MARK}'); };` +
  ' var keys = function (e) { return { shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey }; };' +
  ' var listeners = {' +
  " pointerdown: function (e) { if (!shown() || !e.isPrimary || e.button !== 0) return; press = Object.assign({ kind: 'press', x: e.clientX, y: e.clientY, released: false }, keys(e)); held.push(press); }," +
  ' pointerup: function (e) { if (press && e.isPrimary) press.released = true; press = null; },' +
  " keydown: function (e) { if (shown()) held.push(Object.assign({ kind: 'key', key: e.key, code: e.code }, keys(e))); } };" +
  ' Object.keys(listeners).forEach(function (type) { window.addEventListener(type, listeners[type], true); });' +
  ` window.${HELD_INPUT} = { take: function () {` +
  ' Object.keys(listeners).forEach(function (type) { window.removeEventListener(type, listeners[type], true); });' +
  ' return held; } }; })();';

/** `page` with the first frame in place of its empty root. */
export function withFirstFrame(page: string, frame: FirstFrameParts): string {
  const at = page.indexOf(EMPTY_ROOT);
  if (at < 0) throw new Error(`The page has no ${EMPTY_ROOT} to put its first frame in`);
  return page.slice(0, at) + firstFrameMarkup(frame) + page.slice(at + EMPTY_ROOT.length);
}

/**
 * `page` with its style sheet written into it: the first frame is painted as soon as the document is
 * parsed, without waiting for a request the Shell answers on its busy main thread.
 */
export function withStylesInline(page: string, href: string, css: string): string {
  const link = `<link rel="stylesheet" crossorigin href="${href}">`;
  const at = page.indexOf(link);
  if (at < 0) throw new Error(`The page does not load its style sheet ${href}`);
  if (/<\/style/i.test(css)) throw new Error('The style sheet cannot be written into the page');
  return page.slice(0, at) + `<style>${css}</style>` + page.slice(at + link.length);
}

/** Where index.html takes the script that looks up the stage labels' fonts. */
export const FONT_WARM_UP_MARK = '<!-- stage label fonts -->';

/** Text of the kind the labels show, measured in each font. */
const SAMPLE = 'Box 1 IN 2 CAM1';

/**
 * `page` with the script that sets each of `fonts` on a canvas and measures text in it, in place of
 * the mark: the browser asks for a font's rendering settings once, so the labels' first measuring
 * finds them ready. A page without the mark is left as it is.
 */
export function withFontWarmUp(page: string, fonts: readonly string[]): string {
  if (!page.includes(FONT_WARM_UP_MARK)) return page;
  const list = JSON.stringify(fonts).replace(/</g, '\\u003c');
  const script =
    "(function () { var context = document.createElement('canvas').getContext('2d');" +
    ` ${list}.forEach(function (font) { context.font = font; context.measureText(${JSON.stringify(SAMPLE)}); }); })();`;
  return page.replace(FONT_WARM_UP_MARK, `<script>${script}</script>`);
}
