import { test, expect, type Page } from '@playwright/test';
import { serveBuiltPage, type StaticSite } from './support/built-page';

// The built page carries a first frame made from the start state, shown before its script has run
// and taken over by the live page's first render.

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveBuiltPage();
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
  await page.locator('#root svg.stage-sketch').waitFor({ state: 'attached' });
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

/** The RGBA pixels of the first frame's stage, drawn at the size and density the stage is drawn at. */
async function sketchPixels(page: Page): Promise<Buffer> {
  const packed = await page.evaluate(async () => {
    const sketch = document.querySelector<SVGSVGElement>('#root svg.stage-sketch')!;
    const width = sketch.parentElement!.clientWidth;
    const height = Math.round((width * 540) / 960);
    const canvas = document.createElement('canvas');
    canvas.width = width * devicePixelRatio;
    canvas.height = height * devicePixelRatio;
    const copy = sketch.cloneNode(true) as SVGSVGElement;
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    copy.setAttribute('width', String(width));
    copy.setAttribute('height', String(height));
    const image = new Image();
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(copy.outerHTML)}`;
    await image.decode();
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const bytes = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(packed, 'base64');
}

/**
 * The share of pixels of `drawn` (`width` pixels a row) that no pixel of `sketched` at most `reach`
 * pixels away matches within a tenth of the range in every colour: the two are drawn by different
 * means, so an edge may fall a screen pixel apart, but a line, box, label or handle missing or out of
 * place shows.
 */
function unmatchedShare(drawn: Buffer, sketched: Buffer, width: number, reach: number): number {
  const height = drawn.length / 4 / width;
  let unmatched = 0;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = (y * width + x) * 4;
      let matched = false;
      for (let dy = -reach; dy <= reach && !matched; dy += 1) {
        for (let dx = -reach; dx <= reach && !matched; dx += 1) {
          const nx = x + dx;
          const ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const other = (ny * width + nx) * 4;
          matched = [0, 1, 2].every((c) => Math.abs(drawn[at + c]! - sketched[other + c]!) <= 26);
        }
      }
      if (!matched) unmatched += 1;
    }
  }
  return unmatched / (width * height);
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
    // The stage's sketch fills the stage's place, as high as the stage will be.
    const placed = await page.evaluate(() => {
      const holder = document.querySelector('#root .stage-holder')!;
      const drawn = holder.querySelector('svg.stage-sketch')!.getBoundingClientRect();
      // The stage is drawn at the place's width in whole pixels.
      return {
        width: Math.abs(drawn.width - holder.clientWidth) < 1,
        height: Math.abs(drawn.height - Math.round((holder.clientWidth * 540) / 960)) < 1,
      };
    });
    expect(placed).toEqual({ width: true, height: true });
    await expect(root.locator('svg.stage-sketch text')).toHaveText(['Box 1', 'IN 1']);
    release();
  });

  for (const [where, density] of [
    ['in a browser', 1],
    ['in a browser', 2],
    ['inside the Shell', 1],
  ] as const) {
    test(`is taken over by the live page, whose stage it drew alike (${where}, pixel density ${density})`, async ({ browser }) => {
      // The stage 1063 pixels across, the width the share allowed below was measured at: the two
      // drawings' text edges part by more at some other scales.
      const context = await browser.newContext({ viewport: { width: 1597, height: 1050 }, deviceScaleFactor: density });
      try {
        const page = await context.newPage();
        if (where === 'inside the Shell') await inStandInShell(page);
        const messages: string[] = [];
        page.on('console', (message) => messages.push(message.text()));
        const release = await withScriptHeld(page);
        const sketched = await sketchPixels(page);
        await page.evaluate(() => document.querySelector('#root h2')!.setAttribute('data-seen', ''));
        release();

        await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
        await expect(page.locator('[data-testid=stage] canvas.lower-canvas')).toHaveAttribute('data-drawing', 'layout');
        // Taken over, not made again: the element of the first frame is the live page's own.
        await expect(page.locator('#root h2[data-seen]')).toHaveText('Box 1');
        await expect(page.locator('#root')).not.toHaveAttribute('data-first-frame');
        await expect(page.locator('#root')).not.toHaveAttribute('inert');
        await expect(page.locator('svg.stage-sketch')).toHaveCount(0);
        expect(messages.filter((text) => text.includes('first frame'))).toEqual([]);

        // Once the stage has drawn its frame, only anti-aliased text edges may differ.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const drawn = await canvasPixels(page, '[data-testid=stage] canvas.lower-canvas');
        expect(drawn.length).toBe(sketched.length);
        const width = await page.locator('[data-testid=stage] canvas.lower-canvas').evaluate((canvas: HTMLCanvasElement) => canvas.width);
        expect(unmatchedShare(drawn, sketched, width, density)).toBeLessThan(0.002);
      } finally {
        await context.close();
      }
    });
  }
});
