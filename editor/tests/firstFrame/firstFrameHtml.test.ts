import { describe, expect, it } from 'vitest';
import { withFirstFrame } from '../../scripts/firstFrameHtml';

const PAGE = '<!doctype html><html><head></head><body><div id="root"></div><script>warm()</script></body></html>';
const PAINTER = 'function paint(canvas, sketch) { canvas.dataset.sketch = sketch.text; }';

describe('putting the first frame into the built page', () => {
  it('fills the empty root with the frame, out of reach, and the script that draws its stage', () => {
    const page = withFirstFrame(PAGE, { html: '<h2>Box 1</h2><div class="stage-holder" data-testid="stage"></div>', sketch: { text: 'x' }, painter: PAINTER });
    expect(page.startsWith('<!doctype html><html><head></head><body><div id="root"><div class="first-frame" inert aria-hidden="true"><h2>Box 1</h2>')).toBe(true);
    expect(page).toContain('<div class="stage-holder"></div>');
    expect(page).not.toContain('data-testid');
    expect(page).toContain(`var paint = ${PAINTER};`);
    expect(page.endsWith('})();</script></div><script>warm()</script></body></html>')).toBe(true);
  });

  it('keeps text in the sketch from ending the script element', () => {
    const page = withFirstFrame(PAGE, { html: '', sketch: { text: '</script><script>alert(1)</script><!--' }, painter: PAINTER });
    const script = page.slice(page.indexOf('<script>') + '<script>'.length, page.indexOf('</script>'));
    expect(script).toContain('paint(canvas, {"text":"\\u003c/script>\\u003cscript>alert(1)\\u003c/script>\\u003c!--"}');
    // The escaped text reads back as the sketch's own.
    expect(JSON.parse(script.slice(script.indexOf('{"text"'), script.indexOf('}, holder') + 1))).toEqual({ text: '</script><script>alert(1)</script><!--' });
  });

  it.each([
    ['a page without an empty root', '<body><div id="root">old</div></body>', PAINTER, 'The page has no <div id="root"></div> to put its first frame in'],
    ['a painter that would end the script', PAGE, 'function paint() { "</script>"; }', 'The stage painter cannot be put in an inline script'],
  ])('refuses %s', (_case, page, painter, message) => {
    expect(() => withFirstFrame(page, { html: '', sketch: {}, painter })).toThrow(message);
  });
});
