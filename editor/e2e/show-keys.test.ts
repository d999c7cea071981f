import { test, expect, type Page } from '@playwright/test';
import { motionRecord } from '../tests/support/motionFixture.mjs';
import { changedNumber, field, openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import { activeBar, boxRecord, LAYOUT_NAME, presetNames, presetRecord, seedPresets, SERVICE, storedPreset } from './presets-helpers';
import { changeShell, fire, installStandInShell, readShell, seedSettings } from './shows-helpers';

// The keyboard of a show: the stage in the tab order, the show's shortcuts and where they are not
// taken, the Shell's Show menu running the same actions, and Export asking where inside the Shell.

const served = servePageAndServiceForFile();

type BoxRecord = ReturnType<typeof boxRecord>;

function presetMoving(id: string, name: string, x: number, durationMs: number) {
  const boxes: BoxRecord[] = [boxRecord(0, true, x, 500), boxRecord(1, false), boxRecord(2, false), boxRecord(3, false)];
  return presetRecord(id, name, x, { superSource: { id: 0, boxes }, motion: motionRecord(boxes, { durationMs, easing: 'linear' }) });
}

const LIBRARY = () => [presetMoving('p-b', 'Bravo', 800, 300), presetMoving('p-a', 'Alpha', -800, 300), presetMoving('p-long', 'Long', 0, 60_000)];

test.beforeEach(async ({ request }) => {
  await seedPresets(request, LIBRARY());
  await seedSettings(request, { frameRateHz: 30, atemHost: '' });
});

const activeName = (page: Page) => activeBar(page).locator('.active-preset-name');
const previewButton = (page: Page) => page.getByRole('button', { name: 'Preview', exact: true });
const applyButton = (page: Page) => page.getByRole('button', { name: 'Apply', exact: true });
const summary = (page: Page) => page.locator('.recall-status').getByRole('status');
const focusedName = (page: Page) =>
  page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? '');

/** Whether the page took each key press, as seen after every handler of the page has run. */
async function watchKeys(page: Page): Promise<void> {
  await page.evaluate(() => {
    const seen: { key: string; taken: boolean }[] = ((window as unknown as { keysSeen: unknown[] }).keysSeen = []);
    window.addEventListener('keydown', (event) => seen.push({ key: event.key, taken: event.defaultPrevented }));
  });
}

function keysSeen(page: Page): Promise<{ key: string; taken: boolean }[]> {
  return page.evaluate(() => (window as unknown as { keysSeen: { key: string; taken: boolean }[] }).keysSeen);
}

/** The page's requests to the service, as "METHOD path", from the call on. */
function watchRequests(page: Page): string[] {
  const seen: string[] = [];
  page.on('request', (request) => {
    if (request.url().startsWith(SERVICE)) seen.push(`${request.method()} ${request.url().slice(SERVICE.length)}`);
  });
  return seen;
}

async function focusStage(page: Page): Promise<void> {
  await page.getByTestId('stage').focus();
  await expect(page.getByTestId('stage')).toBeFocused();
}

async function servicePresetCount(page: Page): Promise<number> {
  return ((await (await page.request.get(`${SERVICE}/presets`)).json()) as unknown[]).length;
}

test.describe('the tab order', () => {
  test.beforeEach(async ({ page }) => {
    await openEditor(page, served.site);
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha', 'Long']);
  });

  test('Tab reaches the stage, which shows a focus ring, and the arrow keys then move the selected box', async ({ page }) => {
    const stage = page.getByTestId('stage');
    let tabs = 0;
    while (tabs < 80 && !(await stage.evaluate((holder) => holder === document.activeElement))) {
      await page.keyboard.press('Tab');
      tabs += 1;
    }
    await expect(stage).toBeFocused();
    expect(await stage.evaluate((holder) => getComputedStyle(holder).outlineStyle)).toBe('solid');
    const before = await field(page, 'X value').inputValue();
    await page.keyboard.press('ArrowRight');
    await expect(field(page, 'X value')).not.toHaveValue(before);
  });

  test('the first Tab offers a jump to the stage', async ({ page }) => {
    await page.keyboard.press('Tab');
    await expect(page.getByRole('button', { name: 'Skip to the stage' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByTestId('stage')).toBeFocused();
  });

  test('two Tabs and Enter reach the list; the arrows walk its rows, Tab leaves it after one row\u2019s controls', async ({ page }) => {
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await expect(page.getByRole('button', { name: 'Skip to the presets' })).toBeFocused();
    await page.keyboard.press('Enter');
    expect(await focusedName(page)).toBe('Load Bravo');
    await page.keyboard.press('ArrowDown');
    expect(await focusedName(page)).toBe('Load Alpha');
    for (const [key, name] of [
      ['End', 'Load Long'],
      ['ArrowDown', 'Load Long'],
      ['Home', 'Load Bravo'],
      ['ArrowUp', 'Load Bravo'],
      ['ArrowDown', 'Load Alpha'],
    ] as const) {
      await page.keyboard.press(key);
      expect(await focusedName(page), key).toBe(name);
    }
    // The arrows walk the rows without touching the stage.
    const x = await field(page, 'X value').inputValue();
    await page.keyboard.press('Enter');
    await expect(activeName(page)).toHaveText('Alpha');
    expect(await field(page, 'X value').inputValue()).not.toBe(x);
    const loaded = await field(page, 'X value').inputValue();
    await page.keyboard.press('ArrowDown');
    expect(await focusedName(page)).toBe('Load Long');
    await expect(field(page, 'X value')).toHaveValue(loaded);

    await page.keyboard.press('Tab');
    expect(await focusedName(page)).toBe('Rename Long');
    await page.keyboard.press('Tab');
    expect(await focusedName(page)).toBe('Delete Long');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('.preset-rows') ?? null)).toBeNull();
    // Back into the list, the row last focused holds its place.
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    expect(await focusedName(page)).toBe('Load Long');
  });
});

for (const where of ['in a plain browser', 'inside the Shell'] as const) {
  test.describe(`the show\u2019s shortcuts ${where}`, () => {
    test.beforeEach(async ({ page }) => {
      if (where === 'inside the Shell') await installStandInShell(page);
      await openEditor(page, served.site);
      await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha', 'Long']);
      await watchKeys(page);
    });

    test('from the stage: New, the next and previous preset, Apply and Preview, each taken by the page', async ({ page }) => {
      const requests = watchRequests(page);
      await focusStage(page);
      await page.keyboard.press('Control+n');
      await expect(presetNames(page)).toHaveCount(4);
      await expect(presetNames(page).first()).toHaveText(LAYOUT_NAME);
      await expect(activeName(page)).toHaveText(LAYOUT_NAME);

      const stored = { Bravo: '800', Alpha: '-800', Long: '0' };
      for (const [key, name] of [
        ['Alt+ArrowDown', 'Bravo'],
        ['Alt+ArrowDown', 'Alpha'],
        ['Alt+ArrowUp', 'Bravo'],
        ['Alt+ArrowDown', 'Alpha'],
        ['Alt+ArrowDown', 'Long'],
      ] as const) {
        await page.keyboard.press(key);
        await expect(activeName(page), key).toHaveText(name);
        // The preset's own place, not nudged by the arrow on top of the load.
        await expect(field(page, 'X value')).toHaveValue(stored[name]);
        await expect(field(page, 'Y value')).toHaveValue('0');
      }
      // The last preset is the end of the running order: no jump back to the top.
      await page.keyboard.press('Alt+ArrowDown');
      await page.keyboard.press('Alt+ArrowUp');
      await expect(activeName(page)).toHaveText('Alpha');

      await page.keyboard.press('Control+Enter');
      await expect(summary(page)).toHaveText(/^Live recall completed: \d+ box(es)? changed$/);
      expect(requests.filter((request) => request === 'POST /recalls')).toHaveLength(1);

      await page.keyboard.press('Control+p');
      await expect(previewButton(page)).toBeDisabled();
      await expect(previewButton(page)).toBeEnabled();

      // Every one of them was the page's, so the browser did nothing of its own (Ctrl+P prints).
      const steps = ['ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp'];
      const seen = (await keysSeen(page)).filter((key) => key.key !== 'Control' && key.key !== 'Alt');
      expect(seen).toEqual(['n', ...steps, 'Enter', 'p'].map((key) => ({ key, taken: true })));
    });

    test('Escape stops a preview that the key started', async ({ page }) => {
      await focusStage(page);
      await page.keyboard.press('Alt+ArrowUp');
      await expect(activeName(page)).toHaveText('Long');
      await page.keyboard.press('Control+p');
      await expect(previewButton(page)).toBeDisabled();
      // The preview lasts a minute: only Escape gives the button back this soon. It stops a preview
      // that is drawing, which starts once the switcher's state has been read.
      await expect(async () => {
        await page.keyboard.press('Escape');
        await expect(previewButton(page)).toBeEnabled({ timeout: 500 });
      }).toPass({ timeout: 10_000 });
    });

    test('with an arrow, Alt (alone or with Shift) never nudges the selected box', async ({ page }) => {
      await focusStage(page);
      // A first plain arrow puts the box on the grid, so that Right and Left then come back exactly.
      const start = await field(page, 'X value').inputValue();
      await page.keyboard.press('ArrowRight');
      // Both fields show one render of the store: once X has moved, Y is current too.
      const x = String(await changedNumber(page, 'X value', start));
      const y = await field(page, 'Y value').inputValue();
      // (Alt with Up or Down loads another preset, whose own place the shortcut test checks.)
      for (const key of [
        'Alt+ArrowRight',
        'Alt+ArrowLeft',
        'Alt+Shift+ArrowLeft',
        'Alt+Shift+ArrowRight',
        'Alt+Shift+ArrowUp',
        'Alt+Shift+ArrowDown',
      ])
        await page.keyboard.press(key);
      // Plain arrows still move it; they come after the Alt keys, which had their chance to act first.
      await page.keyboard.press('ArrowRight');
      await expect(field(page, 'X value')).not.toHaveValue(x);
      await page.keyboard.press('ArrowLeft');
      await expect(field(page, 'X value')).toHaveValue(x);
      await expect(field(page, 'Y value')).toHaveValue(y);
    });

    for (const target of ['the filter', 'a number field'] as const) {
      test(`typing in ${target} keeps every shortcut for the field`, async ({ page }) => {
        const requests = watchRequests(page);
        const input = target === 'the filter' ? page.getByRole('searchbox', { name: 'Filter presets' }) : field(page, 'X value');
        await input.focus();
        for (const key of ['Control+n', 'Control+p', 'Control+Enter', 'Alt+ArrowDown', 'Alt+ArrowUp']) await input.press(key);
        expect((await keysSeen(page)).filter((key) => key.taken)).toEqual([]);

        // From the stage the same keys act, and each acts once: the field's presses did nothing.
        await focusStage(page);
        await page.keyboard.press('Alt+ArrowDown');
        await expect(activeName(page)).toHaveText('Bravo');
        await page.keyboard.press('Control+n');
        await expect(presetNames(page)).toHaveCount(4);
        expect(await servicePresetCount(page)).toBe(4);
        await page.keyboard.press('Control+Enter');
        await expect(summary(page)).not.toHaveText('');
        expect(requests.filter((request) => request === 'POST /recalls')).toHaveLength(1);
        expect(requests.filter((request) => request === 'POST /presets')).toHaveLength(1);
      });
    }
  });
}

test.describe('the Show menu of the Shell', () => {
  test.beforeEach(async ({ page }) => {
    await installStandInShell(page);
    await openEditor(page, served.site);
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha', 'Long']);
  });

  test('runs the same actions as the keys, wherever the focus is', async ({ page }) => {
    // Chosen from the menu, an action runs even while a field has the focus.
    await field(page, 'X value').focus();
    await fire(page, 'native-menu-next-preset');
    await expect(activeName(page)).toHaveText('Bravo');
    await fire(page, 'native-menu-next-preset');
    await expect(activeName(page)).toHaveText('Alpha');
    await fire(page, 'native-menu-previous-preset');
    await expect(activeName(page)).toHaveText('Bravo');

    await fire(page, 'native-menu-apply');
    await expect(summary(page)).toHaveText(/^Live recall completed: \d+ box(es)? changed$/);
    await fire(page, 'native-menu-preview');
    await expect(previewButton(page)).toBeDisabled();
    await expect(previewButton(page)).toBeEnabled();

    await fire(page, 'native-menu-new-preset');
    await expect(presetNames(page)).toHaveCount(4);
    await expect(activeName(page)).toHaveText(LAYOUT_NAME);
  });

  test('Apply from the menu does nothing while no preset is active, as the button', async ({ page }) => {
    const requests = watchRequests(page);
    await expect(applyButton(page)).toBeDisabled();
    await fire(page, 'native-menu-apply');
    await fire(page, 'native-menu-next-preset');
    await expect(activeName(page)).toHaveText('Bravo');
    expect(requests.filter((request) => request === 'POST /recalls')).toEqual([]);
  });
});

test.describe('the tooltips name the shortcuts', () => {
  test('New, Preview and Apply', async ({ page }) => {
    await openEditor(page, served.site);
    await expect(page.getByRole('button', { name: 'New', exact: true })).toHaveAttribute('title', 'New preset from the stage (Ctrl+N)');
    await expect(previewButton(page)).toHaveAttribute('title', 'Preview the current editor layout (Ctrl+P)');
    await expect(applyButton(page)).toHaveAttribute('title', /^Apply .* \(Ctrl\+Enter\)$/);
  });
});

test.describe('Export inside the Shell', () => {
  test.beforeEach(async ({ page }) => {
    await installStandInShell(page, { savePick: '/exports/chosen.json' });
    await openEditor(page, served.site);
    await page.getByRole('button', { name: 'Load Alpha', exact: true }).last().click();
    await expect(activeName(page)).toHaveText('Alpha');
  });

  test('asks where with the preset\u2019s file name and writes the stored record there', async ({ page, request }) => {
    await page.getByRole('button', { name: 'Export preset' }).click();
    await expect.poll(async () => (await readShell(page)).saved['/exports/chosen.json']).toBeTruthy();
    const shell = await readShell(page);
    const asked = shell.calls.filter((call) => call.command === 'dialog.save');
    expect(asked).toEqual([
      { command: 'dialog.save', args: { defaultPath: 'Alpha.json', filters: [{ name: 'Orvanta preset', extensions: ['json'] }] } },
    ]);
    expect(shell.saved['/exports/chosen.json']).toBe(JSON.stringify(await storedPreset(request, 'p-a'), null, 2));
    expect(shell.calls.map((call) => call.command)).not.toContain('record_recent_file');
    await expect(page.getByRole('alert')).toHaveCount(0);
  });

  test('a cancelled dialog writes nothing and says nothing; a failed write shows its message', async ({ page }) => {
    await changeShell(page, { savePick: null });
    await page.getByRole('button', { name: 'Export preset' }).click();
    await expect.poll(async () => (await readShell(page)).calls.filter((call) => call.command === 'dialog.save').length).toBe(1);
    await expect(page.getByRole('alert')).toHaveCount(0);
    await changeShell(page, {
      savePick: '/exports/chosen.json',
      refuse: { save_show_file: 'Could not write /exports/chosen.json: Permission denied' },
    });
    await page.getByRole('button', { name: 'Export preset' }).click();
    await expect(page.getByRole('alert')).toContainText('Could not write /exports/chosen.json: Permission denied');
    const shell = await readShell(page);
    expect(shell.calls.filter((call) => call.command === 'dialog.save')).toHaveLength(2);
    expect(shell.saved).toEqual({});
  });
});
