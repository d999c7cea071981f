import { test, expect, type Browser, type Page } from '@playwright/test';
import { clickStage, dragOnStage, field, numberIn, openEditor, stageSurface, servePageAndServiceForFile } from './frame-stage-helpers';

// The window around the features, in the real Chromium with the built page and the real service:
// the page never scrolls, the stage stays in view and sharp, the keys come back to the stage after
// a click, and messages and refused values read well.

const served = servePageAndServiceForFile();

const STAGE_BACKGROUND = 'rgb(12, 21, 29)';

async function openAt(page: Page, width: number, height: number): Promise<void> {
  await page.setViewportSize({ width, height });
  await openEditor(page, served.site);
}

async function stageBox(page: Page) {
  const box = await stageSurface(page).boundingBox();
  if (!box) throw new Error('the stage is not on screen');
  return box;
}

/** The stage's CSS width once it has settled after a layout change. */
async function settledStageWidth(page: Page): Promise<number> {
  let last = -1;
  await expect
    .poll(async () => {
      const width = (await stageBox(page)).width;
      const steady = width === last;
      last = width;
      return steady;
    })
    .toBe(true);
  return last;
}

/** Colours of the window as it is shown, at points given in CSS pixels of a 1:1 screen. */
async function screenColours(page: Page, points: { x: number; y: number }[]): Promise<string[]> {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(
    async ({ png, points }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      return points.map(({ x, y }) => {
        const [r, g, b] = context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
        return `rgb(${r}, ${g}, ${b})`;
      });
    },
    { png, points },
  );
}

test.describe('the page at 800 x 600', () => {
  test('never scrolls; the box editor scrolls on its own and the stage stays in view at its width', async ({ page }) => {
    await openAt(page, 800, 600);
    const scroll = await page.evaluate(() => ({ height: document.documentElement.scrollHeight, viewport: window.innerHeight }));
    expect(scroll.height).toBe(scroll.viewport);
    const width = await settledStageWidth(page);

    const left = field(page, 'Left crop value');
    await left.scrollIntoViewIfNeeded();
    await expect(left).toBeInViewport();
    expect(await page.locator('.box-editor').evaluate((column) => column.scrollTop)).toBeGreaterThan(0);
    expect(await page.evaluate(() => document.scrollingElement!.scrollTop)).toBe(0);
    const after = await stageBox(page);
    expect(after.width).toBe(width);
    expect(after.y).toBeGreaterThanOrEqual(0);
    expect(after.y + after.height).toBeLessThanOrEqual(600);
    await expect(stageSurface(page)).toBeInViewport({ ratio: 1 });
  });

  test('keeps the stage at its width whether a box is selected or not', async ({ page }) => {
    await openAt(page, 800, 600);
    const width = await settledStageWidth(page);
    await clickStage(page, 20, 20);
    await expect(page.getByRole('heading', { name: 'No selection' })).toBeVisible();
    expect(await settledStageWidth(page)).toBe(width);
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
    expect(await settledStageWidth(page)).toBe(width);
    expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(600);
  });

  test('shows the output frame: the page around the stage differs from the stage', async ({ page }) => {
    await openAt(page, 800, 600);
    await settledStageWidth(page);
    const box = await stageBox(page);
    const middle = box.y + box.height / 2;
    // Inside: a corner of the stage with no grid line, guide or box on it.
    const [inside, border, around] = await screenColours(page, [
      { x: box.x + 5, y: box.y + 5 },
      { x: box.x - 1, y: middle },
      { x: box.x - 6, y: middle },
    ]);
    expect(inside).toBe(STAGE_BACKGROUND);
    expect(border).not.toBe(STAGE_BACKGROUND);
    expect(around).not.toBe(STAGE_BACKGROUND);
    const [below] = await screenColours(page, [{ x: box.x + box.width / 2, y: box.y + box.height + 0.5 }]);
    expect(below).not.toBe(STAGE_BACKGROUND);
  });
});

test.describe('the stage and the window size', () => {
  test('grows with a larger window and fits its height', async ({ page }) => {
    await openAt(page, 800, 600);
    const small = await settledStageWidth(page);
    for (const size of [
      { width: 1600, height: 1000 },
      { width: 2400, height: 800 },
    ]) {
      await page.setViewportSize(size);
      const width = await settledStageWidth(page);
      expect(width).toBeGreaterThan(small);
      const box = await stageBox(page);
      expect(box.y + box.height).toBeLessThanOrEqual(size.height);
      expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(size.height);
    }
  });

  test('at 640 x 480 the grid value stays beside its slider', async ({ page }) => {
    await openAt(page, 640, 480);
    const slider = await page.getByRole('slider', { name: 'Grid subdivisions' }).boundingBox();
    const value = await page.locator('.grid-value').boundingBox();
    if (!slider || !value) throw new Error('the grid controls are not shown');
    expect(value.x).toBeGreaterThanOrEqual(slider.x + slider.width);
    const middle = value.y + value.height / 2;
    expect(middle).toBeGreaterThan(slider.y);
    expect(middle).toBeLessThan(slider.y + slider.height);
  });

  test('resizing leaves no resize-loop report behind', async ({ page }) => {
    await page.addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { reported: string[] }).reported = seen;
      window.addEventListener('error', (event) => seen.push(String(event.message)));
    });
    const messages: string[] = [];
    page.on('console', (message) => messages.push(message.text()));
    page.on('pageerror', (error) => messages.push(error.message));
    await openAt(page, 800, 600);
    for (const width of [1280, 900, 1700, 640, 1100, 800]) {
      await page.setViewportSize({ width, height: 600 + (width % 300) });
      await settledStageWidth(page);
    }
    const reported = await page.evaluate(() => (window as unknown as { reported: string[] }).reported);
    expect([...messages, ...reported].filter((text) => /ResizeObserver/.test(text))).toEqual([]);
  });
});

/** The backing store's width and the canvas's CSS width. */
async function canvasWidths(page: Page): Promise<{ backing: number; css: number }> {
  return page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>('[data-testid=stage] canvas.lower-canvas')!;
    return { backing: canvas.width, css: canvas.getBoundingClientRect().width };
  });
}

// At 1280 x 800, where the stage is some 700 pixels wide: on the smallest stage of an 800 x 600
// window one screen pixel spans more units than the tolerance below allows.
async function dragAtScale(browser: Browser, deviceScaleFactor: number) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor });
  const page = await context.newPage();
  try {
    await openEditor(page, served.site);
    await settledStageWidth(page);
    const widths = await canvasWidths(page);
    // Without snapping the box lands where the pointer takes it, stage pixel by stage pixel.
    await page.getByRole('checkbox', { name: 'Snap' }).uncheck();
    await dragOnStage(page, [480, 270], [517, 293]);
    await expect(field(page, 'X value')).not.toHaveValue('0');
    return { widths, x: await numberIn(page, 'X value'), y: await numberIn(page, 'Y value') };
  } finally {
    await context.close();
  }
}

test.describe('a crisp canvas', () => {
  test('draws at the pixel density of the screen while the pointer stays in stage pixels', async ({ browser }) => {
    const single = await dragAtScale(browser, 1);
    const double = await dragAtScale(browser, 2);
    expect(single.widths.backing).toBe(Math.round(single.widths.css));
    expect(double.widths.backing).toBe(2 * Math.round(double.widths.css));
    expect(double.widths.css).toBe(single.widths.css);
    // 37 stage pixels across are 123 units; 23 down are 77 (y grows upwards).
    expect(Math.abs(single.x - 123)).toBeLessThanOrEqual(4);
    expect(Math.abs(single.y + 77)).toBeLessThanOrEqual(4);
    expect(double).toMatchObject({ x: single.x, y: single.y });
  });

  test('grid lines show their own colour at any density', async ({ browser }) => {
    for (const deviceScaleFactor of [1, 2]) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor });
      const page = await context.newPage();
      try {
        await openEditor(page, served.site);
        await settledStageWidth(page);
        // Along row 20, above every box: the 16:9 grid's vertical lines at 60, 120 ... stage pixels.
        const colours = await page.evaluate(() => {
          const canvas = document.querySelector<HTMLCanvasElement>('[data-testid=stage] canvas.lower-canvas')!;
          const context = canvas.getContext('2d')!;
          const scale = canvas.width / 960;
          const row = context.getImageData(0, Math.floor(20 * scale), canvas.width, 1).data;
          return [60, 120, 600].map((x) => {
            const seen = new Set<string>();
            for (let column = Math.floor(x * scale) - 3; column <= Math.ceil(x * scale) + 3; column += 1) {
              seen.add(`rgb(${row[column * 4]}, ${row[column * 4 + 1]}, ${row[column * 4 + 2]})`);
            }
            return [...seen].sort();
          });
        });
        // Each line is its colour on whole pixels beside the stage's background, with no blend between.
        for (const seen of colours) expect(seen).toEqual(['rgb(12, 21, 29)', 'rgb(28, 51, 65)']);
      } finally {
        await context.close();
      }
    }
  });
});

test.describe('the keys after a click', () => {
  const clicked: [string, (page: Page) => ReturnType<Page['getByRole']>][] = [
    ['the aspect button "1:1"', (page) => page.getByRole('button', { name: '1:1', exact: true })],
    ['a box tab', (page) => page.getByRole('button', { name: '1', exact: true })],
    ['the link toggle', (page) => page.getByRole('button', { name: 'Lock crop aspect ratio' })],
    ['"Snap"', (page) => page.getByText('Snap', { exact: true })],
    ['the square grid "1:1"', (page) => page.getByRole('button', { name: 'Square grid' })],
    ['the 16:9 grid', (page) => page.getByRole('button', { name: '16:9 grid' })],
  ];
  for (const [name, control] of clicked) {
    test(`a pointer click on ${name} hands the arrow keys and undo back to the stage`, async ({ page }) => {
      await openAt(page, 1280, 800);
      await control(page).click();
      const before = await numberIn(page, 'X value');
      await page.keyboard.press('ArrowRight');
      await expect(field(page, 'X value')).not.toHaveValue(String(before));
      await page.keyboard.press('Control+z');
      await expect(field(page, 'X value')).toHaveValue(String(before));
    });
  }

  test('a button pressed from the keyboard keeps the focus', async ({ page }) => {
    await openAt(page, 1280, 800);
    const aspect = page.getByRole('button', { name: '1:1', exact: true });
    await aspect.focus();
    await page.keyboard.press('Enter');
    await expect(aspect).toHaveAttribute('aria-pressed', 'true');
    await expect(aspect).toBeFocused();
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(100);
    await expect(aspect).toBeFocused();
    await expect(field(page, 'X value')).toHaveValue('0');
  });
});

test('a number field holding a value it cannot store is marked invalid with its range', async ({ page }) => {
  await openAt(page, 1280, 800);
  const size = field(page, 'Size value');
  for (const typed of ['69', '1001', '']) {
    await size.fill(typed);
    await expect(size).toHaveAttribute('aria-invalid', 'true');
    await expect(size).toHaveAttribute('title', '70 to 1000');
  }
  await size.fill('500');
  await expect(size).not.toHaveAttribute('aria-invalid');
  await expect(size).not.toHaveAttribute('title');
  await size.fill('5000');
  await size.blur();
  await expect(size).toHaveValue('500');
  await expect(size).not.toHaveAttribute('aria-invalid');
  const x = field(page, 'X value');
  await x.fill('4801');
  await expect(x).toHaveAttribute('title', '-4800 to 4800');
});

test('a long message wraps at spaces and keeps its words whole', async ({ page }) => {
  await openAt(page, 800, 600);
  // The real service refuses the address; its answer, headers and all, is kept with a longer sentence.
  const sentence =
    'The switcher cannot be reached at this address: it cannot be found on the network and cannot answer, so check the address and the cable.';
  await page.route('**/api/v1/connection', async (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    const response = await route.fetch();
    expect(response.status()).toBe(400);
    await route.fulfill({ response, body: JSON.stringify({ error: sentence }) });
  });
  await page.getByRole('textbox', { name: 'ATEM IP address' }).fill('10.0.0.x');
  await page.getByRole('button', { name: /^Connect(ing)?$/ }).click();
  const banner = page.getByRole('alert');
  await expect(banner).toContainText(sentence);
  const lines = await banner.locator('.error-text').evaluate((text) => {
    const node = text.firstChild!;
    const content = node.textContent ?? '';
    // The line each character is drawn on, by the top of its box; spaces at a line's end hang.
    const tops = [...content].map((_, at) => {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      return Math.round(range.getBoundingClientRect().top);
    });
    const breaks: string[] = [];
    for (let at = 1; at < content.length; at += 1) {
      if (content[at] !== ' ' && content[at - 1] !== ' ' && tops[at] !== tops[at - 1]) breaks.push(content.slice(Math.max(0, at - 6), at + 6));
    }
    return { count: new Set(tops).size, midWord: breaks };
  });
  expect(lines.count).toBeGreaterThan(1);
  // Every line ends between two words, so "cannot" is never split.
  expect(lines.midWord).toEqual([]);
});
