import { test, expect, type APIRequestContext, type Locator, type Page } from '@playwright/test';
import type { RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import { centreOf, field, openEditor, startServiceFor } from './frame-stage-helpers';
import { activeBar, nameArea, presetNames, presetRecord, presetRows, SERVICE, seedPresets } from './presets-helpers';
import { commandsAsked, fire, installStandInShell, readShell } from './shows-helpers';

// The running order of the library against the real service: moved by keys and by drag, among the
// rows the filter shows, stored by the service across its restart, written into a saved show and
// listed in that order for Companion.

let site: StaticSite;
let daemon: RunningDaemon | undefined;

// Tall enough for every row of the library to be on screen at once, so a drag needs no scrolling.
test.use({ viewport: { width: 1280, height: 1600 } });

test.beforeAll(async () => {
  site = await serveBuiltPage();
  daemon = await startServiceFor(site);
});

test.afterAll(async () => {
  await daemon?.stop();
  await site?.close();
});

const NAMES = ['Alpha', 'Bravo', 'Charlie', 'Delta'];

test.beforeEach(async ({ page, request }) => {
  await seedPresets(
    request,
    NAMES.map((name, i) => presetRecord(`p-${name}`, name, i * 100 - 150)),
  );
  await openEditor(page, site);
  await expect(presetNames(page)).toHaveText(NAMES);
});

async function storedNames(request: APIRequestContext, path = '/presets'): Promise<string[]> {
  const answer = await request.get(`${SERVICE}${path}`);
  expect(answer.status()).toBe(200);
  return ((await answer.json()) as { name: string }[]).map((entry) => entry.name);
}

function rowOf(page: Page, name: string): Locator {
  return presetRows(page).filter({ has: nameArea(page, name) });
}

/** Presses on a row's name, travels to a point and lets go, as a hand with a mouse would. */
async function dragRow(page: Page, name: string, to: { x: number; y: number }): Promise<void> {
  const from = await centreOf(nameArea(page, name));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}

async function rowEdge(page: Page, name: string, edge: 'top' | 'bottom'): Promise<{ x: number; y: number }> {
  const box = await rowOf(page, name).boundingBox();
  if (!box) throw new Error(`${name} is not on screen`);
  return { x: box.x + box.width / 2, y: edge === 'top' ? box.y + 2 : box.y + box.height - 2 };
}

test('Alt+Shift+Up and Down move the focused row, keep its focus and store the order; the stage keeps its box', async ({ page, request }) => {
  const x = await field(page, 'X value').inputValue();
  await nameArea(page, 'Charlie').focus();
  await page.keyboard.press('Alt+Shift+ArrowUp');
  await expect(presetNames(page)).toHaveText(['Alpha', 'Charlie', 'Bravo', 'Delta']);
  await expect(nameArea(page, 'Charlie')).toBeFocused();
  await expect.poll(() => storedNames(request)).toEqual(['Alpha', 'Charlie', 'Bravo', 'Delta']);

  await page.keyboard.press('Alt+Shift+ArrowDown');
  await page.keyboard.press('Alt+Shift+ArrowDown');
  await expect(presetNames(page)).toHaveText(['Alpha', 'Bravo', 'Delta', 'Charlie']);
  await expect(nameArea(page, 'Charlie')).toBeFocused();
  await expect.poll(() => storedNames(request)).toEqual(['Alpha', 'Bravo', 'Delta', 'Charlie']);

  // At the end of the list there is nowhere further to go.
  await page.keyboard.press('Alt+Shift+ArrowDown');
  await nameArea(page, 'Alpha').focus();
  await page.keyboard.press('Alt+Shift+ArrowUp');
  await expect(presetNames(page)).toHaveText(['Alpha', 'Bravo', 'Delta', 'Charlie']);
  expect(await storedNames(request)).toEqual(['Alpha', 'Bravo', 'Delta', 'Charlie']);

  // The keys moved rows only: nothing was loaded and the selected box did not move.
  await expect(activeBar(page)).toHaveCount(0);
  await expect(field(page, 'X value')).toHaveValue(x);
});

test('a row dragged with the pointer lands in the gap it is dropped into, and loads nothing', async ({ page, request }) => {
  await dragRow(page, 'Delta', await rowEdge(page, 'Alpha', 'top'));
  await expect(presetNames(page)).toHaveText(['Delta', 'Alpha', 'Bravo', 'Charlie']);
  await expect.poll(() => storedNames(request)).toEqual(['Delta', 'Alpha', 'Bravo', 'Charlie']);

  await dragRow(page, 'Alpha', await rowEdge(page, 'Charlie', 'bottom'));
  await expect(presetNames(page)).toHaveText(['Delta', 'Bravo', 'Charlie', 'Alpha']);
  await expect.poll(() => storedNames(request)).toEqual(['Delta', 'Bravo', 'Charlie', 'Alpha']);
  await expect(activeBar(page)).toHaveCount(0);

  // Escape during a drag drops nothing, and the release after it loads nothing either.
  const from = await centreOf(nameArea(page, 'Charlie'));
  const to = await rowEdge(page, 'Delta', 'top');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await expect(rowOf(page, 'Delta')).toHaveClass(/preset-row-drop-before/);
  await page.keyboard.press('Escape');
  await page.mouse.up();
  await expect(presetRows(page).locator('.preset-row-drop-before, .preset-row-drop-after')).toHaveCount(0);
  await expect(presetNames(page)).toHaveText(['Delta', 'Bravo', 'Charlie', 'Alpha']);
  await expect(activeBar(page)).toHaveCount(0);

  // A press that does not travel is still a click that loads.
  await nameArea(page, 'Bravo').click();
  await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Bravo');
  expect(await storedNames(request)).toEqual(['Delta', 'Bravo', 'Charlie', 'Alpha']);
});

test('a drag held at the bottom of the window scrolls on, so a row can travel a library longer than the window', async ({ page, request }) => {
  const names = Array.from({ length: 14 }, (_, i) => `Shot ${String(i + 1).padStart(2, '0')}`);
  await seedPresets(
    request,
    names.map((name, i) => presetRecord(`s-${i}`, name, 0)),
  );
  await page.setViewportSize({ width: 1280, height: 640 });
  await page.reload();
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', '14');
  await expect(presetNames(page).first()).toHaveText('Shot 01');
  // The list draws only the rows in view: the last is not in the document until it comes close.
  const last = rowOf(page, 'Shot 14');
  const lastIsOnScreen = async () => {
    if ((await last.count()) === 0) return false;
    const box = await last.boundingBox();
    return box !== null && box.y + box.height <= 640;
  };
  expect(await lastIsOnScreen()).toBe(false);

  const from = await centreOf(nameArea(page, 'Shot 01'));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x, 636, { steps: 12 });
  // Held still at the edge, the drag keeps scrolling until the last row is in view.
  await expect.poll(lastIsOnScreen).toBe(true);
  const end = await rowEdge(page, 'Shot 14', 'bottom');
  await page.mouse.move(end.x, end.y, { steps: 4 });
  await expect(last).toHaveClass(/preset-row-drop-after/);
  await page.mouse.up();

  const moved = [...names.slice(1), 'Shot 01'];
  await expect(rowOf(page, 'Shot 01')).toHaveAttribute('aria-posinset', '14');
  await expect(rowOf(page, 'Shot 14')).toHaveAttribute('aria-posinset', '13');
  await expect.poll(() => storedNames(request)).toEqual(moved);
});

test('while the list is filtered, a row moves among the shown rows and passes only the hidden ones between them', async ({ page, request }) => {
  await seedPresets(
    request,
    ['Cam one', 'Wide', 'Cam two', 'Tight', 'Cam three'].map((name, i) => presetRecord(`f-${i}`, name, 0)),
  );
  await page.reload();
  await page.getByRole('searchbox', { name: 'Filter presets' }).fill('cam');
  await expect(presetNames(page)).toHaveText(['Cam one', 'Cam two', 'Cam three']);

  await nameArea(page, 'Cam one').focus();
  await page.keyboard.press('Alt+Shift+ArrowDown');
  await expect(presetNames(page)).toHaveText(['Cam two', 'Cam one', 'Cam three']);
  await expect(nameArea(page, 'Cam one')).toBeFocused();
  await expect.poll(() => storedNames(request)).toEqual(['Wide', 'Cam two', 'Cam one', 'Tight', 'Cam three']);

  await dragRow(page, 'Cam three', await rowEdge(page, 'Cam two', 'top'));
  await expect(presetNames(page)).toHaveText(['Cam three', 'Cam two', 'Cam one']);
  await expect.poll(() => storedNames(request)).toEqual(['Wide', 'Cam three', 'Cam two', 'Cam one', 'Tight']);

  await page.getByRole('searchbox', { name: 'Filter presets' }).fill('');
  await expect(presetNames(page)).toHaveText(['Wide', 'Cam three', 'Cam two', 'Cam one', 'Tight']);
});

test('the order lasts across a restart of the service, is the order of a saved show and of the list Companion steps through', async ({
  page,
  request,
}) => {
  await nameArea(page, 'Delta').focus();
  for (let i = 0; i < 3; i += 1) await page.keyboard.press('Alt+Shift+ArrowUp');
  const moved = ['Delta', 'Alpha', 'Bravo', 'Charlie'];
  await expect(presetNames(page)).toHaveText(moved);
  await expect.poll(() => storedNames(request)).toEqual(moved);

  daemon = await daemon!.restart();
  expect(await storedNames(request)).toEqual(moved);
  expect(await storedNames(request, '/companion/presets')).toEqual(moved);

  await installStandInShell(page);
  await openEditor(page, site);
  await expect.poll(() => commandsAsked(page)).toContain('get_most_recent_file');
  await expect(presetNames(page)).toHaveText(moved);
  await fire(page, 'native-menu-save-show');
  await expect.poll(async () => Object.keys((await readShell(page)).saved)).toHaveLength(1);
  const saved = Object.values((await readShell(page)).saved)[0]!;
  expect((JSON.parse(saved).presets as { name: string }[]).map((preset) => preset.name)).toEqual(moved);
});
