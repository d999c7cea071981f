import { test, expect, type Page } from '@playwright/test';
import { builtPageFolder, serveFolder, type StaticSite } from './support/static-server';

// The built page carries a first frame made from the start state, shown before its script has run
// and replaced by the live page's first render.

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveFolder(builtPageFolder());
});

test.afterAll(async () => {
  await site.close();
});

/** The page as it stands while its script is still on its way: here, never arriving. */
async function withoutScript(page: Page): Promise<void> {
  await page.route('**/assets/index.js', (route) => route.abort());
  await page.goto(site.url);
}

/** The RGBA pixels of a canvas in the page. */
async function canvasPixels(page: Page, selector: string): Promise<Buffer> {
  const packed = await page.evaluate((selector) => {
    const canvas = document.querySelector<HTMLCanvasElement>(selector);
    if (!canvas) throw new Error(`no canvas ${selector}`);
    const bytes = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, selector);
  return Buffer.from(packed, 'base64');
}

test.describe('the first frame', () => {
  test('shows the frame and its stage before the script runs, out of reach of input and assistive technology', async ({ page }) => {
    await withoutScript(page);
    const frame = page.locator('#root > .first-frame');
    await expect(frame.locator('h2').first()).toHaveText('Box 1');
    await expect(frame).toHaveAttribute('inert', '');
    await expect(frame).toHaveAttribute('aria-hidden', 'true');
    await expect(frame.locator('.stage-holder canvas')).toHaveCount(1);
    // Nothing that looks for the live page finds this one.
    await expect(page.getByRole('heading', { name: 'Box 1' })).toHaveCount(0);
    await expect(page.locator('[data-testid]')).toHaveCount(0);
    // The stage is drawn at the size the layout gives it: its background, not an empty canvas.
    const size = await frame.locator('.stage-holder canvas').evaluate((canvas: HTMLCanvasElement) => {
      const holder = canvas.parentElement!;
      return { shown: canvas.getBoundingClientRect().width, room: holder.clientWidth, corner: Array.from(canvas.getContext('2d')!.getImageData(1, 1, 1, 1).data) };
    });
    expect(size.shown).toBe(size.room);
    expect(size.corner).toEqual([12, 21, 29, 255]);
  });

  for (const density of [1, 2]) {
    test(`is replaced by the live page, whose stage it drew alike (pixel density ${density})`, async ({ browser }) => {
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, deviceScaleFactor: density });
      try {
        const before = await context.newPage();
        await withoutScript(before);
        const sketched = await canvasPixels(before, '.first-frame .stage-holder canvas');
        const editorText = await before.locator('.first-frame .box-editor').textContent();

        const live = await context.newPage();
        await live.goto(site.url);
        await expect(live.getByRole('heading', { name: 'Box 1' })).toBeVisible();
        await expect(live.locator('[data-testid=stage] canvas.lower-canvas')).toHaveAttribute('data-drawing', 'layout');
        await expect(live.locator('.first-frame')).toHaveCount(0);
        await expect(live.locator('.box-editor')).toHaveText(editorText!);
        // Wait for the frame the stage draws in, then compare: only anti-aliased text edges may differ.
        await live.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const drawn = await canvasPixels(live, '[data-testid=stage] canvas.lower-canvas');
        expect(drawn.length).toBe(sketched.length);
        let unlike = 0;
        for (let i = 0; i < drawn.length; i += 4) {
          const difference = Math.max(
            Math.abs(drawn[i]! - sketched[i]!),
            Math.abs(drawn[i + 1]! - sketched[i + 1]!),
            Math.abs(drawn[i + 2]! - sketched[i + 2]!),
          );
          if (difference > 64) unlike += 1;
        }
        expect(unlike / (drawn.length / 4)).toBeLessThan(0.001);
      } finally {
        await context.close();
      }
    });
  }
});
