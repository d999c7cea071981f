/** What the page's build makes of its first frame (see src/firstFrame.tsx). */
export interface FirstFrameParts {
  html: string;
  sketch: unknown;
  painter: string;
}

const EMPTY_ROOT = '<div id="root"></div>';

/** Text that stays inside an inline script: nothing in it can end the element or open a comment. */
function scriptSafe(text: string): string {
  return text.replace(/</g, '\\u003c');
}

/**
 * The first frame as it goes into the page's root: the markup, out of reach of the pointer, the
 * keyboard and assistive technology (the live page replaces it at its first render), and a script
 * drawing the stage into it at the size the layout gives it. Test ids are left out, so whatever
 * looks for the live page never finds this one.
 */
export function firstFrameMarkup(frame: FirstFrameParts): string {
  if (/<\/script|<!--/i.test(frame.painter)) throw new Error('The stage painter cannot be put in an inline script');
  const html = frame.html.replace(/ data-testid="[^"]*"/g, '');
  const script =
    '(function () {' +
    `var paint = ${frame.painter};` +
    "var holder = document.querySelector('.first-frame .stage-holder');" +
    'if (!holder || !(holder.clientWidth > 0)) return;' +
    "var canvas = document.createElement('canvas');" +
    "canvas.style.display = 'block';" +
    'holder.appendChild(canvas);' +
    `paint(canvas, ${scriptSafe(JSON.stringify(frame.sketch))}, holder.clientWidth, window.devicePixelRatio || 1);` +
    '})();';
  return `<div class="first-frame" inert aria-hidden="true">${html}</div><script>${script}</script>`;
}

/** `page` with the first frame in its (empty) root. */
export function withFirstFrame(page: string, frame: FirstFrameParts): string {
  const at = page.indexOf(EMPTY_ROOT);
  if (at < 0) throw new Error(`The page has no ${EMPTY_ROOT} to put its first frame in`);
  const root = `<div id="root">${firstFrameMarkup(frame)}</div>`;
  return page.slice(0, at) + root + page.slice(at + EMPTY_ROOT.length);
}
