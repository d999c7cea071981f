import { runInNewContext } from 'node:vm';
import { describe, expect, it } from 'vitest';
import { FONT_WARM_UP_MARK, withFirstFrame, withFontWarmUp, withStylesInline } from '../../scripts/firstFrameHtml';

const PAGE =
  '<!doctype html><html><head><link rel="stylesheet" crossorigin href="./assets/index.css"></head>' +
  '<body><div id="root"></div><script>warm()</script></body></html>';
const FRAME = { shell: '<h2>Box 1</h2><p>Version …</p>', page: '<h2>Box 1</h2><p>Outside</p>' };

describe('putting the first frame into the built page', () => {
  it("puts the Shell's frame in the root, marked and out of reach, and the browser's beside it for the script", () => {
    const page = withFirstFrame(PAGE, FRAME);
    const body = page.slice(page.indexOf('<body>'));
    expect(
      body.startsWith(
        '<body><div id="root" data-first-frame inert aria-hidden="true"><h2>Box 1</h2><p>Version …</p></div>' +
          '<template id="first-frame-page"><h2>Box 1</h2><p>Outside</p></template><script>',
      ),
    ).toBe(true);
    expect(body.endsWith('</script><script>warm()</script></body></html>')).toBe(true);
  });

  it('writes the style sheet into the page in place of its link', () => {
    expect(withStylesInline(PAGE, './assets/index.css', 'body{margin:0}')).toBe(
      '<!doctype html><html><head><style>body{margin:0}</style></head><body><div id="root"></div><script>warm()</script></body></html>',
    );
  });

  it.each([
    [
      'a page without an empty root',
      () => withFirstFrame('<body><div id="root">old</div></body>', FRAME),
      'The page has no <div id="root"></div> to put its first frame in',
    ],
    [
      'a page without the style sheet',
      () => withStylesInline(PAGE, './assets/other.css', ''),
      'The page does not load its style sheet ./assets/other.css',
    ],
    [
      'a style sheet that would end the style element',
      () => withStylesInline(PAGE, './assets/index.css', 'a{}</style><script>'),
      'The style sheet cannot be written into the page',
    ],
  ])('refuses %s', (_case, make, message) => {
    expect(make).toThrow(message);
  });
});

describe("writing the stage fonts' warm-up into the page", () => {
  const page = `<body><div id="root"></div>${FONT_WARM_UP_MARK}<script src="main.js"></script></body>`;

  /** Runs the written script against a canvas that records what it was asked. */
  function run(written: string): string[] {
    const script = /<script>(.*?)<\/script>/s.exec(written)?.[1];
    if (!script) throw new Error('no script written');
    const asked: string[] = [];
    const context = {
      set font(font: string) {
        asked.push(`font ${font}`);
      },
      measureText: (text: string) => asked.push(`measure ${text}`),
    };
    const document = { createElement: (tag: string) => (tag === 'canvas' ? { getContext: () => context } : null) };
    runInNewContext(script, { document });
    return asked;
  }

  it('sets each font on a canvas and measures text in it, where the mark was', () => {
    const fonts = ['normal bold 13px mono', 'normal normal 400px "A </script> font"'];
    const written = withFontWarmUp(page, fonts);
    expect(written.startsWith('<body><div id="root"></div><script>')).toBe(true);
    expect(written.endsWith('</script><script src="main.js"></script></body>')).toBe(true);
    expect(written).not.toContain(FONT_WARM_UP_MARK);
    expect(run(written)).toEqual(fonts.flatMap((font) => [`font ${font}`, 'measure Box 1 IN 2 CAM1']));
  });

  it('leaves a page without the mark as it is', () => {
    expect(withFontWarmUp(PAGE, ['normal bold 13px mono'])).toBe(PAGE);
  });
});
