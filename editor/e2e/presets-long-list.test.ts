import { test, expect, type Locator, type Page } from '@playwright/test';
import { openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import { activeBar, loadByName, nameArea, presetRecord, presetRows, seedPresets } from './presets-helpers';

// A library far longer than the list's view against the real service: the list draws only the rows
// in view, and the keyboard, the filter, the tab order and the live tints reach every row all the
// same, as a hand at the keyboard or on the wheel would find them.

const served = servePageAndServiceForFile();
const COUNT = 300;
const name = (i: number) => `Shot ${String(i + 1).padStart(3, '0')}`;

test.use({ viewport: { width: 1280, height: 800 } });

test.beforeEach(async ({ page, request }) => {
  await seedPresets(
    request,
    Array.from({ length: COUNT }, (_, i) => presetRecord(`long-${i}`, name(i), (i % 30) * 50 - 750)),
  );
  await openEditor(page, served.site);
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', String(COUNT));
});

function list(page: Page): Locator {
  return page.getByRole('list', { name: 'Preset list' });
}

function rowOf(page: Page, presetName: string): Locator {
  return presetRows(page).filter({ has: nameArea(page, presetName) });
}

/** How many whole rows the list's view holds. */
function rowsInView(page: Page): Promise<number> {
  return list(page).evaluate((element) => Math.floor(element.clientHeight / element.querySelector<HTMLElement>('.preset-row')!.offsetHeight));
}

/** The focused row's name area is the one named, in the document and whole in the list's view. */
async function expectFocusedInView(page: Page, presetName: string): Promise<void> {
  await expect(nameArea(page, presetName)).toBeFocused();
  const inView = await rowOf(page, presetName).evaluate((row) => {
    const box = row.getBoundingClientRect();
    const view = row.parentElement!.getBoundingClientRect();
    return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
  });
  expect(inView).toBe(true);
}

test('only the rows in view are in the document, and each says its place in the whole library', async ({ page }) => {
  const drawn = await presetRows(page).count();
  expect(drawn).toBeGreaterThan(2);
  expect(drawn).toBeLessThan(40);
  await expect(presetRows(page).first()).toHaveAttribute('aria-posinset', '1');
  await expect(rowOf(page, name(2))).toHaveAttribute('aria-posinset', '3');
  // The list is as tall as the whole library, so its scroll bar says where in it the view is.
  const heights = await list(page).evaluate((element) => ({ scroll: element.scrollHeight, view: element.clientHeight }));
  expect(heights.scroll).toBeGreaterThan(heights.view * 20);

  // A turn of the wheel brings other rows in, in their places.
  await list(page).hover();
  await page.mouse.wheel(0, 3000);
  await expect(rowOf(page, name(1))).toHaveCount(0);
  // The first row stays, out of view: it is the list's stop in the tab order.
  await expect(rowOf(page, name(0)).locator('.preset-name-area')).toHaveAttribute('tabindex', '0');
  const first = presetRows(page).nth(1);
  const place = Number(await first.getAttribute('aria-posinset'));
  expect(place).toBeGreaterThan(10);
  await expect(first.locator('.preset-name')).toHaveText(name(place - 1));
  await expect(presetRows(page).nth(2).locator('.preset-name')).toHaveText(name(place));
});

test('arrow keys, Page Up and Down, Home and End move the focus to rows not drawn yet, scrolled in', async ({ page }) => {
  await nameArea(page, name(0)).focus();
  await page.keyboard.press('End');
  await expectFocusedInView(page, name(COUNT - 1));
  await expect(rowOf(page, name(0))).toHaveCount(0);
  await page.keyboard.press('ArrowUp');
  await expectFocusedInView(page, name(COUNT - 2));

  await page.keyboard.press('Home');
  await expectFocusedInView(page, name(0));
  // Down past the bottom of the view: the view follows, one row at a time.
  const perView = await rowsInView(page);
  for (let i = 0; i < perView + 2; i += 1) await page.keyboard.press('ArrowDown');
  await expectFocusedInView(page, name(perView + 2));

  await page.keyboard.press('PageDown');
  const afterPage = Number(await page.evaluate(() => document.activeElement?.closest('li')?.getAttribute('aria-posinset')));
  expect(afterPage).toBeGreaterThan(perView + 3);
  await expectFocusedInView(page, name(afterPage - 1));
  await page.keyboard.press('PageUp');
  await expectFocusedInView(page, name(perView + 2));

  // Nothing was loaded on the way.
  await expect(activeBar(page)).toHaveCount(0);
});

test('the list keeps its place in the tab order when its row is scrolled out of view, and Tab brings that row back', async ({ page }) => {
  await nameArea(page, name(0)).focus();
  await page.keyboard.press('ArrowDown');
  await expectFocusedInView(page, name(1));
  await page.keyboard.press('Shift+Tab');
  await expect(page.getByRole('searchbox', { name: 'Filter presets' })).toBeFocused();
  await list(page).hover();
  await page.mouse.wheel(0, 5000);
  await expect(rowOf(page, name(0))).toHaveCount(0);
  await page.keyboard.press('Tab');
  await expectFocusedInView(page, name(1));
});

test('Alt+Shift+Down moves a row past the bottom of the view, and the view follows it', async ({ page }) => {
  await nameArea(page, name(0)).focus();
  const perView = await rowsInView(page);
  for (let i = 0; i < perView + 2; i += 1) await page.keyboard.press('Alt+Shift+ArrowDown');
  await expect(rowOf(page, name(0))).toHaveAttribute('aria-posinset', String(perView + 3));
  await expectFocusedInView(page, name(0));
});

test('the filter narrows the whole library, not the rows in view, and a preset far down loads and keeps its active tint and the tab order', async ({
  page,
}) => {
  const filter = page.getByRole('searchbox', { name: 'Filter presets' });
  await filter.fill('Shot 29');
  // Shot 290 to 299.
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', '10');
  await expect(presetRows(page).locator('.preset-name')).toHaveText(Array.from({ length: 10 }, (_, i) => name(289 + i)));
  await loadByName(page, name(297));
  await expect(rowOf(page, name(297))).toHaveClass(/preset-row-active/);
  await filter.fill('');
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', String(COUNT));
  // The active preset's row is in the document, far down, and is where Tab enters the list.
  await expect(rowOf(page, name(297))).toHaveAttribute('aria-posinset', '298');
  await expect(rowOf(page, name(297))).toHaveClass(/preset-row-active/);
  await expect(rowOf(page, name(297)).locator('.preset-name-area')).toHaveAttribute('tabindex', '0');
});

test('the preset made active with Previous Preset is brought into the view, however far down it is', async ({ page }) => {
  await expect(rowOf(page, name(COUNT - 1))).toHaveCount(0);
  // With nothing active, Previous Preset starts at the bottom of the running order.
  await page.locator('body').press('Alt+ArrowUp');
  await expect(activeBar(page).locator('.active-preset-name')).toHaveText(name(COUNT - 1));
  await expect(async () => {
    const inView = await rowOf(page, name(COUNT - 1)).evaluate((row) => {
      const box = row.getBoundingClientRect();
      const view = row.parentElement!.getBoundingClientRect();
      return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
    });
    expect(inView).toBe(true);
  }).toPass();
  // Next Preset to a row already in view leaves the list where it is.
  await loadByName(page, name(COUNT - 3));
  const before = await list(page).evaluate((element) => element.scrollTop);
  await page.locator('body').press('Alt+ArrowDown');
  await expect(activeBar(page).locator('.active-preset-name')).toHaveText(name(COUNT - 2));
  expect(await list(page).evaluate((element) => element.scrollTop)).toBe(before);
});
