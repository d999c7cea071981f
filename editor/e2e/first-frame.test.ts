import { test, expect, type Page } from '@playwright/test';
import { builtPageFolder, serveFolder, type StaticSite } from './support/static-server';

// The built page carries a first frame made from the start state, shown before its script has run
// and taken over by the live page's first render.

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveFolder(builtPageFolder());
});

test.afterAll(async () => {
  await site.close();
});

/** A Shell that is there and answers nothing the first frame would show. */
async function inStandInShell(page: Page): Promise<void> {
  await page.addInitScript(() => {
    (window as unknown as { __ORVANTA__: unknown }).__ORVANTA__ = {
      invoke: () => new Promise(() => undefined),
      listen: () => Promise.resolve(() => undefined),
    };
  });
}

/** Opens the page with its script held back until `release` is called: the first frame is drawn. */
async function withScriptHeld(page: Page): Promise<() => void> {
  let release = () => {};
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/assets/index.js', async (route) => {
    await released;
    await route.continue();
  });
  // The document's load waits for the script.
  await page.goto(site.url, { waitUntil: 'commit' });
  await page.locator('canvas.first-frame-stage').waitFor({ state: 'attached' });
  return release;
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

/** How many pixels differ by more than a quarter of the range in some colour, as a fraction. */
function unlikeShare(a: Buffer, b: Buffer): number {
  let unlike = 0;
  for (let i = 0; i < a.length; i += 4) {
    const difference = Math.max(Math.abs(a[i]! - b[i]!), Math.abs(a[i + 1]! - b[i + 1]!), Math.abs(a[i + 2]! - b[i + 2]!));
    if (difference > 64) unlike += 1;
  }
  return unlike / (a.length / 4);
}

test.describe('the first frame', () => {
  test('shows the frame and its stage before the script runs, out of reach of input and assistive technology', async ({ page }) => {
    const release = await withScriptHeld(page);
    const root = page.locator('#root');
    await expect(root.locator('h2').first()).toHaveText('Box 1');
    await expect(root).toHaveAttribute('data-first-frame', '');
    await expect(root).toHaveAttribute('inert', '');
    await expect(root).toHaveAttribute('aria-hidden', 'true');
    await expect(page.locator('template')).toHaveCount(0);
    // Nothing that looks for the live page by role finds this one, and a press reaches nothing in it.
    await expect(page.getByRole('heading', { name: 'Box 1' })).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Preview' })).toHaveCount(0);
    await expect(root.getByText('Preview', { exact: true }).click({ timeout: 500 })).rejects.toThrow();
    // The stage's sketch lies on the stage's place, as large as it, and is drawn.
    const placed = await page.evaluate(() => {
      const holder = document.querySelector('#root .stage-holder')!;
      const sketch = document.querySelector<HTMLCanvasElement>('canvas.first-frame-stage')!;
      const place = holder.getBoundingClientRect();
      const drawn = sketch.getBoundingClientRect();
      return {
        offset: [drawn.left - place.left - holder.clientLeft, drawn.top - place.top - holder.clientTop],
        size: [drawn.width - holder.clientWidth, drawn.height - holder.clientHeight],
        corner: Array.from(sketch.getContext('2d')!.getImageData(1, 1, 1, 1).data),
      };
    });
    expect(placed).toEqual({ offset: [0, 0], size: [0, 0], corner: [12, 21, 29, 255] });
    release();
  });

  for (const [where, density] of [['in a browser', 1], ['in a browser', 2], ['inside the Shell', 1]] as const) {
    test(`is taken over by the live page, whose stage it drew alike (${where}, pixel density ${density})`, async ({ browser }) => {
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, deviceScaleFactor: density });
      try {
        const page = await context.newPage();
        if (where === 'inside the Shell') await inStandInShell(page);
        const messages: string[] = [];
        page.on('console', (message) => messages.push(message.text()));
        const release = await withScriptHeld(page);
        const sketched = await canvasPixels(page, 'canvas.first-frame-stage');
        await page.evaluate(() => document.querySelector('#root h2')!.setAttribute('data-seen', ''));
        release();

        await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
        await expect(page.locator('[data-testid=stage] canvas.lower-canvas')).toHaveAttribute('data-drawing', 'layout');
        // Taken over, not made again: the element of the first frame is the live page's own.
        await expect(page.locator('#root h2[data-seen]')).toHaveText('Box 1');
        await expect(page.locator('#root')).not.toHaveAttribute('data-first-frame');
        await expect(page.locator('#root')).not.toHaveAttribute('inert');
        await expect(page.locator('canvas.first-frame-stage')).toHaveCount(0);
        expect(await page.locator('.stage-holder').evaluate((holder: HTMLElement) => holder.style.height)).toBe('');
        expect(messages.filter((text) => text.includes('first frame'))).toEqual([]);

        // Once the stage has drawn its frame, only anti-aliased text edges may differ.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const drawn = await canvasPixels(page, '[data-testid=stage] canvas.lower-canvas');
        expect(drawn.length).toBe(sketched.length);
        expect(unlikeShare(drawn, sketched)).toBeLessThan(0.001);
      } finally {
        await context.close();
      }
    });
  }
});
