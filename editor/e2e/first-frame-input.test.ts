import { test, expect, type Page } from '@playwright/test';
import { servePageAndServiceForFile } from './frame-stage-helpers';

// A press or key that arrives while the first frame is shown reaches the live page once it has
// taken the frame over: the frame looks like the page, so what the user did on it must count.

const served = servePageAndServiceForFile();

/** Opens the page with its script held back until `release` is called: the first frame is drawn. */
async function withScriptHeld(page: Page): Promise<() => void> {
  let release = () => {};
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/assets/index.js', async (route) => {
    await released;
    await route.continue();
  });
  await page.goto(served.site.url, { waitUntil: 'commit' });
  await page.locator('#root[data-first-frame] svg.stage-sketch').waitFor({ state: 'attached' });
  return release;
}

/** The middle of box tab "2" as drawn: the first frame is inert, so only a place can be clicked. */
async function tabTwoOnTheFrame(page: Page): Promise<{ x: number; y: number }> {
  const box = await page.locator('#root .box-tabs button', { hasText: /^2$/ }).boundingBox();
  if (!box) throw new Error('the first frame draws no box tab "2"');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** What the input changed: the box the heading names, and the numbers its panel shows. */
async function outcome(page: Page): Promise<string[]> {
  await expect(page.locator('#root')).not.toHaveAttribute('data-first-frame');
  return page
    .locator('.box-editor')
    .evaluate((panel) => [
      panel.querySelector('h2')?.textContent ?? '',
      ...[...panel.querySelectorAll<HTMLInputElement>('input[type=number], input[role=spinbutton]')].map(
        (input) => `${input.ariaLabel}: ${input.value}`,
      ),
    ]);
}

/** The live page, once it answers, after `act`: what the held input must come to. */
async function liveOutcome(page: Page, act: (page: Page) => Promise<void>): Promise<{ before: string[]; after: string[] }> {
  await page.goto(served.site.url);
  await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
  await expect(page.locator('[data-testid=stage] canvas.upper-canvas')).toBeVisible();
  const before = await outcome(page);
  await act(page);
  await expect.poll(() => outcome(page)).not.toEqual(before);
  return { before, after: await outcome(page) };
}

const clickTabTwo = async (page: Page) => {
  const tab = await tabTwoOnTheFrame(page);
  await page.mouse.click(tab.x, tab.y);
};

test.describe('input on the first frame', () => {
  for (const { what, act } of [
    { what: 'a click on box tab "2"', act: clickTabTwo },
    { what: 'an arrow key', act: (page: Page) => page.keyboard.press('ArrowRight') },
    {
      what: 'a click on box tab "2" and then an arrow key, in that order',
      act: async (page: Page) => {
        await clickTabTwo(page);
        await page.keyboard.press('ArrowDown');
      },
    },
  ]) {
    test(`${what} reaches the live page once it has taken over, as it would have reached it live`, async ({ browser }) => {
      const live = await browser.newPage();
      const expected = await liveOutcome(live, act);
      await live.close();

      const page = await browser.newPage();
      const release = await withScriptHeld(page);
      await act(page);
      // Nothing has answered yet: the frame is still the built one.
      await expect(page.locator('#root')).toHaveAttribute('data-first-frame', '');
      await expect(page.locator('#root h2').first()).toHaveText('Box 1');
      release();
      await expect.poll(() => outcome(page)).toEqual(expected.after);
      await page.close();
    });
  }

  test('a click on box tab "2" selects box 2, its tab pressed', async ({ page }) => {
    const release = await withScriptHeld(page);
    await clickTabTwo(page);
    release();
    await expect(page.getByRole('heading', { name: 'Box 2' })).toBeVisible();
    await expect(page.getByRole('button', { name: '2', exact: true })).toHaveAttribute('aria-pressed', 'true');
  });
});

test.describe('input on the sketched stage', () => {
  test('a press on the sketch while the stage is still being built reaches the stage once built', async ({ page }) => {
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/assets/controller.js', async (route) => {
      await released;
      await route.continue();
    });
    await page.goto(served.site.url);
    await expect(page.locator('#root')).not.toHaveAttribute('data-first-frame');
    await page.getByRole('button', { name: '2', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Box 2' })).toBeVisible();
    // Box 1 sits in the middle of the stage, and only the sketch is there to be pressed.
    const sketch = await page.locator('[data-testid=stage] svg.stage-sketch').boundingBox();
    if (!sketch) throw new Error('the stage is not sketched while its script is held');
    await page.mouse.click(sketch.x + sketch.width / 2, sketch.y + sketch.height / 2);
    await expect(page.getByRole('heading', { name: 'Box 2' })).toBeVisible();
    release();
    await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
    await expect(page.locator('[data-testid=stage] canvas.upper-canvas')).toBeVisible();
    await expect(page.locator('[data-testid=stage] svg.stage-sketch')).toHaveCount(0);
  });
});
