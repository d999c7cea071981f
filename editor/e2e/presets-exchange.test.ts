import { test, expect, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { DEFAULT_MOTION, motionBox, motionRecord } from '../tests/support/motionFixture.mjs';
import { field, openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import {
  activeBar,
  boxRecord,
  layoutAt,
  loadByName,
  presetNames,
  presetRecord,
  presetRows,
  SERVICE,
  seedPresets,
  storedPreset,
  TIME_OF_DAY,
} from './presets-helpers';

// The library's exchanges with the service and the user's files: export, import, capture, the
// motion a preset carries, and the live marks that the service's Companion status gives.

const served = servePageAndServiceForFile();

test.beforeEach(async ({ page, request }) => {
  const settings = await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: 1 } });
  expect(settings.status()).toBe(200);
  await seedPresets(request, [presetRecord('p-wide', 'Wide shot, left', -800), presetRecord('p-tight', 'Tight', 400)]);
  await openEditor(page, served.site);
});

async function importFile(page: Page, name: string, text: string): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Import', exact: true }).click();
  await (await chooser).setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

test('an export right after a stage edit holds the preset as stored, named from its name', async ({ page, request }) => {
  await loadByName(page, 'Wide shot, left');
  await field(page, 'X value').fill('1500');
  await field(page, 'Y value').focus();
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export preset' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('Wide-shot-left.json');
  const text = await readFile((await file.path())!, 'utf8');
  const answer = await (await request.get(`${SERVICE}/presets/p-wide`)).text();
  expect(JSON.parse(text)).toEqual(JSON.parse(answer));
  expect(text).toBe(JSON.stringify(JSON.parse(answer), null, 2));
  expect(JSON.parse(text).superSource.boxes[0].x).toBe(-800);

  // The exported file, imported twice, makes two new presets with ids of their own.
  await importFile(page, 'Wide-shot-left.json', text);
  await expect(presetNames(page)).toHaveText(['Wide shot, left', 'Wide shot, left', 'Tight']);
  await importFile(page, 'Wide-shot-left.json', text);
  await expect(presetNames(page)).toHaveText(['Wide shot, left', 'Wide shot, left', 'Wide shot, left', 'Tight']);
  const ids = await presetRows(page).evaluateAll((rows) => rows.map((row) => row.getAttribute('data-preset-id')));
  expect(new Set(ids).size).toBe(4);
  await expect(presetRows(page).first()).toHaveAttribute('aria-current', 'true');
  await expect(field(page, 'X value')).toHaveValue('-800');
});

test('importing a file that is not a preset shows the message and adds nothing', async ({ page }) => {
  await importFile(page, 'notes.json', JSON.stringify({ title: 'not a preset' }));
  await expect(page.getByRole('alert')).toContainText('The selected file is not an Orvanta preset');
  await importFile(page, 'broken.json', '{"name": ');
  await expect(page.getByRole('alert')).not.toContainText('The selected file is not an Orvanta preset');
  await importFile(page, 'outside.json', JSON.stringify({ name: 'Far away', superSource: { id: 0, boxes: [boxRecord(0, true, 99999)] } }));
  await expect(page.getByRole('alert')).toBeVisible();
  await expect(presetNames(page)).toHaveText(['Wide shot, left', 'Tight']);
});

test('"Capture" takes the switcher\u2019s layout as a new preset on top, loaded', async ({ page, request }) => {
  const recalled = await request.post(`${SERVICE}/recalls`, {
    data: { presetId: null, live: false, superSource: layoutAt(1234, 600), superSourceId: 0 },
  });
  expect(recalled.status(), await recalled.text()).toBe(200);
  await page.getByRole('button', { name: 'Capture', exact: true }).click();
  await expect(presetNames(page).first()).toHaveText(new RegExp(`^Captured ${TIME_OF_DAY}$`));
  await expect(presetNames(page)).toHaveCount(3);
  await expect(presetRows(page).first()).toHaveAttribute('aria-current', 'true');
  await expect(field(page, 'X value')).toHaveValue('1234');
  await expect(field(page, 'Size value')).toHaveValue('600');
});

test('the motion of box 2 survives New, a reload and a load; a preset without motion loads the defaults', async ({ page, request }) => {
  const layout = layoutAt(0);
  layout.boxes[1] = boxRecord(1, true, 900, 300);
  const second = { entryBehavior: 'top-left', exitBehavior: 'bottom', easing: 'linear', delayMs: 200, durationMs: 500, sourceTransition: 'hide-cut' };
  const motion = motionRecord(layout.boxes);
  motion.boxes[1] = motionBox(layout.boxes[1]!, second);
  await seedPresets(request, [{ ...presetRecord('moving', 'Moving', 0), superSource: layout, motion }, presetRecord('still', 'Still', 0)]);
  await page.reload();
  await loadByName(page, 'Moving');
  await page.getByRole('button', { name: 'New', exact: true }).click();
  await expect(presetNames(page)).toHaveCount(3);
  // The page starts afresh; loading the new preset must bring its motion back for the next "New".
  await page.reload();
  const made = (await presetNames(page).first().textContent())!;
  await loadByName(page, made);
  await page.getByRole('button', { name: 'New', exact: true }).click();
  await expect(presetNames(page)).toHaveCount(4);
  const again = await storedPreset(request, (await presetRows(page).first().getAttribute('data-preset-id'))!);
  expect(again.motion.boxes[1]).toMatchObject(second);
  expect(again.superSource.boxes[1]).toMatchObject({ enabled: true, x: 900, size: 300 });

  await loadByName(page, 'Still');
  await page.getByRole('button', { name: 'New', exact: true }).click();
  await expect(presetNames(page)).toHaveCount(5);
  const plain = await storedPreset(request, (await presetRows(page).first().getAttribute('data-preset-id'))!);
  expect(plain.motion.masterDurationMs).toBe(DEFAULT_MOTION.masterDurationMs);
  for (const box of plain.motion.boxes) expect(box).toMatchObject(DEFAULT_MOTION.box);
});

test('a preset recalled onto SuperSource 2 through Companion shows live, until the switcher shows another layout', async ({ page, request }) => {
  expect((await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: 2 } })).status()).toBe(200);
  await page.reload();
  const recall = (id: string) => request.post(`${SERVICE}/companion/presets/${id}/recall`, { data: { superSourceId: 1 } });
  expect((await recall('p-tight')).status()).toBe(200);
  const tight = presetRows(page).nth(1);
  await expect(tight).toHaveClass(/preset-row-live/, { timeout: 10_000 });
  await expect(tight.locator('.preset-live-note')).toHaveText('On SuperSource 2');
  await expect(tight.getByText('live', { exact: true })).toBeAttached();
  // The load buttons keep their names; the live text sits outside them.
  await expect(tight.getByRole('button', { name: 'Load Tight', exact: true })).toHaveCount(2);
  await expect(presetRows(page).first()).not.toHaveClass(/preset-row-live/);

  expect((await recall('p-wide')).status()).toBe(200);
  await expect(tight).not.toHaveClass(/preset-row-live/, { timeout: 10_000 });
  await expect(tight.locator('.preset-live-note')).toHaveCount(0);
  await expect(presetRows(page).first().locator('.preset-live-note')).toHaveText('On SuperSource 2');
  // The active tint and the live tint together.
  await loadByName(page, 'Wide shot, left');
  await expect(presetRows(page).first()).toHaveClass(/preset-row-active/);
  await expect(presetRows(page).first()).toHaveClass(/preset-row-live/);
  await expect(activeBar(page)).toBeVisible();
});

test('the filter hides rows whose names lack its text, in any case, and Escape clears it', async ({ page }) => {
  const filter = page.getByRole('searchbox', { name: 'Filter presets' });
  await expect(filter).toHaveValue('');
  await loadByName(page, 'Tight');
  await filter.fill('WIDE');
  await expect(presetNames(page)).toHaveText(['Wide shot, left']);
  await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Tight');
  await filter.press('Escape');
  await expect(filter).toHaveValue('');
  await expect(presetNames(page)).toHaveText(['Wide shot, left', 'Tight']);
});
