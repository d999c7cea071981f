import { describe, expect, it } from 'vitest';
import { withFirstFrame, type FirstFrameParts } from '../../scripts/firstFrameHtml';

const PAGE = '<!doctype html><html><head></head><body><div id="root"></div><script>warm()</script></body></html>';
const PAINTER = 'function paint(canvas, sketch) { canvas.dataset.sketch = sketch.text; }';

function frame(parts: Partial<Omit<FirstFrameParts, "sketch">> & { sketch?: Record<string, unknown> } = {}): FirstFrameParts {
  return { shell: '<h2>Box 1</h2><p>Version …</p>', page: '<h2>Box 1</h2><p>Outside</p>', painter: PAINTER, ...parts, sketch: { width: 960, height: 540, ...parts.sketch } };
}

/** The inline script's text. */
function scriptOf(page: string): string {
  const start = page.indexOf('<script>') + '<script>'.length;
  return page.slice(start, page.indexOf('</script>', start));
}

describe('putting the first frame into the built page', () => {
  it('puts the Shell\'s frame in the root, marked and out of reach, and the browser\'s beside it for the script', () => {
    const page = withFirstFrame(PAGE, frame());
    expect(page.startsWith(
      '<!doctype html><html><head></head><body>' +
        '<div id="root" data-first-frame inert aria-hidden="true"><h2>Box 1</h2><p>Version …</p></div>' +
        '<template id="first-frame-page"><h2>Box 1</h2><p>Outside</p></template><script>',
    )).toBe(true);
    expect(scriptOf(page)).toContain(`var paint = ${PAINTER};`);
    expect(page.endsWith('})();</script><script>warm()</script></body></html>')).toBe(true);
  });

  it('keeps text in the sketch from ending the script element', () => {
    const text = '</script><script>alert(1)</script><!--';
    const script = scriptOf(withFirstFrame(PAGE, frame({ sketch: { text } })));
    expect(script).not.toContain('</script');
    expect(script).not.toContain('<!--');
    const literal = script.slice(script.indexOf('var sketch = ') + 'var sketch = '.length, script.indexOf(';\n', script.indexOf('var sketch = ')));
    // The escaped text reads back as the sketch's own.
    expect(JSON.parse(literal)).toEqual({ width: 960, height: 540, text });
  });

  it.each([
    ['a page without an empty root', '<body><div id="root">old</div></body>', PAINTER, 'The page has no <div id="root"></div> to put its first frame in'],
    ['a painter that would end the script', PAGE, 'function paint() { "</script>"; }', 'The stage painter cannot be put in an inline script'],
  ])('refuses %s', (_case, page, painter, message) => {
    expect(() => withFirstFrame(page, frame({ painter }))).toThrow(message);
  });
});
