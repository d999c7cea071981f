import { test, expect } from '@playwright/test';
import { waitUntilPortIsFree, type RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import { blurControls, field, openEditor, startServiceFor } from './frame-stage-helpers';
import {
  activeBar,
  LAYOUT_NAME,
  loadByName,
  nameArea,
  presetNames,
  presetRecord,
  presetRows,
  presetsHeading,
  seedPresets,
  storedPreset,
} from './presets-helpers';

// The preset library against the real service: the list, New, Update, loading, renaming, deleting,
// and the offline store when nothing listens on the service's port.

let site: StaticSite;
let daemon: RunningDaemon | undefined;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterAll(async () => {
  await site?.close();
});

test.describe('with the service', () => {
  test.beforeAll(async () => {
    daemon = await startServiceFor(site);
  });
  test.afterAll(async () => {
    await daemon?.stop();
    daemon = undefined;
  });

  test.beforeEach(async ({ page, request }) => {
    await seedPresets(request, [presetRecord('p-b', 'Bravo', 800), presetRecord('p-a', 'Alpha', -800), presetRecord('p-c', 'Charlie', 0)]);
    await openEditor(page, site);
  });

  test('start-up lists the service\u2019s presets in its order, with no preset active', async ({ page }) => {
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha', 'Charlie']);
    await expect(presetsHeading(page)).toHaveText('Presets');
    await expect(activeBar(page)).toHaveCount(0);
    await expect(page.getByRole('img', { name: 'Bravo layout' })).toBeVisible();
  });

  test('"New" puts the stage on top as the active preset; "Update" waits for an edit and keeps the place', async ({ page, request }) => {
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await expect(presetNames(page)).toHaveCount(4);
    await expect(presetNames(page).first()).toHaveText(LAYOUT_NAME);
    const name = (await presetNames(page).first().textContent())!;
    await expect(activeBar(page).locator('.active-preset-name')).toHaveText(name);
    await expect(activeBar(page).locator('.active-preset-name')).toHaveAttribute('title', name);
    await expect(presetRows(page).first()).toHaveAttribute('aria-current', 'true');

    await loadByName(page, 'Alpha');
    const update = page.getByRole('button', { name: 'Update preset' });
    await expect(update).toBeDisabled();
    await expect(presetsHeading(page)).toHaveText('Presets');
    await field(page, 'X value').fill('1200');
    await blurControls(page);
    await expect(presetsHeading(page)).toHaveText('Presets *');
    await expect(update).toBeEnabled();
    await update.click();
    await expect(presetsHeading(page)).toHaveText('Presets');
    await expect(update).toBeDisabled();
    await expect(presetNames(page)).toHaveText([name, 'Bravo', 'Alpha', 'Charlie']);
    expect((await storedPreset(request, 'p-a')).superSource.boxes[0].x).toBe(1200);
  });

  test('loading replaces unsaved edits without a question and leaves nothing to undo', async ({ page }) => {
    await loadByName(page, 'Bravo');
    await field(page, 'X value').fill('-300');
    await blurControls(page);
    await expect(presetsHeading(page)).toHaveText('Presets *');
    let asked = false;
    page.on('dialog', (dialog) => {
      asked = true;
      void dialog.dismiss();
    });
    await page.getByRole('button', { name: 'Load Charlie', exact: true }).first().click();
    await expect(field(page, 'X value')).toHaveValue('0');
    await expect(presetsHeading(page)).toHaveText('Presets');
    await blurControls(page);
    await page.keyboard.press('Control+z');
    await expect(field(page, 'X value')).toHaveValue('0');
    expect(asked).toBe(false);
  });

  test('the grid: only squareGrid leaves it unchanged, stored subdivisions are adopted', async ({ page, request }) => {
    await seedPresets(request, [
      presetRecord('g-square', 'Square only', 0, { squareGrid: true }),
      presetRecord('g-subdivided', 'Subdivided', 0, { squareGridSubdivisions: 32, squareGrid: true }),
    ]);
    await page.reload();
    const square = page.getByRole('button', { name: 'Square grid' });
    const before = await page.getByRole('slider', { name: 'Grid subdivisions' }).inputValue();
    await loadByName(page, 'Square only');
    await expect(square).toHaveAttribute('aria-pressed', 'false');
    await expect(page.getByRole('slider', { name: 'Grid subdivisions' })).toHaveValue(before);
    await loadByName(page, 'Subdivided');
    await expect(square).toHaveAttribute('aria-pressed', 'true');
    await expect(page.getByRole('slider', { name: 'Grid subdivisions' })).toHaveValue('32');
  });

  test('renaming: blanks do nothing, padded text is stored trimmed, Escape cancels, the bar follows', async ({ page, request }) => {
    await loadByName(page, 'Alpha');
    await page.getByRole('button', { name: 'Rename Alpha' }).click();
    const text = page.getByRole('textbox', { name: 'Rename preset' });
    await expect(text).toBeFocused();
    await expect(text).toHaveValue('Alpha');
    await text.fill('   ');
    await expect(page.getByRole('button', { name: 'Save Alpha name' })).toBeDisabled();
    await text.press('Enter');
    await expect(text).toBeVisible();
    await text.fill('  Alpha wide  ');
    await text.press('Enter');
    await expect(text).toHaveCount(0);
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha wide', 'Charlie']);
    await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Alpha wide');
    expect((await storedPreset(request, 'p-a')).name).toBe('Alpha wide');

    await page.getByRole('button', { name: 'Rename Bravo' }).click();
    await page.getByRole('textbox', { name: 'Rename preset' }).fill('Never stored');
    // Keys typed into the name editor reach neither the row nor the stage.
    await page.getByRole('textbox', { name: 'Rename preset' }).press('ArrowRight');
    await expect(field(page, 'X value')).toHaveValue('-800');
    await page.getByRole('textbox', { name: 'Rename preset' }).press('Escape');
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha wide', 'Charlie']);
    await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Alpha wide');
  });

  test('renaming stores the preset\u2019s own layout, not the edited stage', async ({ page }) => {
    await loadByName(page, 'Charlie');
    await field(page, 'X value').fill('900');
    await blurControls(page);
    await page.getByRole('button', { name: 'Rename Charlie' }).click();
    await page.getByRole('textbox', { name: 'Rename preset' }).fill('Centre');
    await page.getByRole('button', { name: 'Save Charlie name' }).click();
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha', 'Centre']);
    await page.reload();
    await loadByName(page, 'Centre');
    await expect(field(page, 'X value')).toHaveValue('0');
  });

  test('deleting: the first click arms, the second deletes, a click after 3 s arms again', async ({ page, request }) => {
    await page.getByRole('button', { name: 'Delete Bravo' }).click();
    const confirm = page.getByRole('button', { name: 'Confirm delete Bravo' });
    await expect(confirm).toHaveAttribute('title', 'Confirm delete Bravo');
    // Arming another row disarms the first.
    await page.getByRole('button', { name: 'Delete Alpha' }).click();
    await expect(confirm).toHaveCount(0);
    await page.getByRole('button', { name: 'Confirm delete Alpha' }).click();
    await expect(presetNames(page)).toHaveText(['Bravo', 'Charlie']);

    await page.getByRole('button', { name: 'Delete Bravo' }).click();
    await expect(confirm).toBeVisible();
    // The arming lapses by itself after 3 s; a busy machine may run that timer late.
    await expect(confirm).toHaveCount(0, { timeout: 10_000 });
    await page.getByRole('button', { name: 'Delete Bravo' }).click();
    await expect(confirm).toBeVisible();
    const list = await (await request.get('http://127.0.0.1:8090/api/v1/presets')).json();
    expect(list.map((p: { id: string }) => p.id)).toEqual(['p-b', 'p-c']);
  });

  test('deleting the active preset removes the bar and keeps the stage', async ({ page }) => {
    await loadByName(page, 'Bravo');
    await field(page, 'X value').fill('444');
    await blurControls(page);
    await page.getByRole('button', { name: 'Delete Bravo' }).click();
    await page.getByRole('button', { name: 'Confirm delete Bravo' }).click();
    await expect(presetNames(page)).toHaveText(['Alpha', 'Charlie']);
    await expect(activeBar(page)).toHaveCount(0);
    await expect(presetsHeading(page)).toHaveText('Presets');
    await expect(field(page, 'X value')).toHaveValue('444');
  });

  test('a long name is cut with an ellipsis and shown whole as its tooltip; names are text, not markup', async ({ page, request }) => {
    const long = `<b>Bold</b> ${'very long name '.repeat(4)}`.trim();
    await seedPresets(request, [presetRecord('long', long, 0)]);
    await page.reload();
    const name = presetNames(page).first();
    await expect(name).toHaveText(long);
    await expect(name).toHaveAttribute('title', long);
    await expect(name).toHaveCSS('text-overflow', 'ellipsis');
    await expect(page.locator('.preset-name b')).toHaveCount(0);
    await expect(nameArea(page, long)).toBeVisible();
  });
});

test.describe('without the service', () => {
  test('New, rename and delete work on the page\u2019s own store and survive a reload', async ({ page }) => {
    await waitUntilPortIsFree(8090);
    await openEditor(page, site);
    await expect(page.getByText('No captured presets')).toBeVisible();
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await expect(presetNames(page)).toHaveText([LAYOUT_NAME]);
    const first = (await presetNames(page).first().textContent())!;
    await page.getByRole('button', { name: `Rename ${first}` }).click();
    await page.getByRole('textbox', { name: 'Rename preset' }).fill('Offline one');
    await page.getByRole('textbox', { name: 'Rename preset' }).press('Enter');
    await field(page, 'X value').fill('321');
    await blurControls(page);
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await expect(presetNames(page)).toHaveCount(2);
    const second = (await presetNames(page).first().textContent())!;
    await page.reload();
    await expect(presetNames(page)).toHaveText([second, 'Offline one']);
    await page.getByRole('button', { name: `Delete ${second}` }).click();
    await page.getByRole('button', { name: `Confirm delete ${second}` }).click();
    await expect(presetNames(page)).toHaveText(['Offline one']);
    await page.reload();
    await expect(presetNames(page)).toHaveText(['Offline one']);
    await loadByName(page, 'Offline one');
    await expect(field(page, 'X value')).toHaveValue('0');
  });
});
