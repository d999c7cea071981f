import { test, expect, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { motionRecord } from '../tests/support/motionFixture.mjs';
import { openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import { boxRecord, loadByName, presetRecord, SERVICE, seedPresets } from './presets-helpers';
import { installStandInShell, readShell } from './shows-helpers';

// The active preset's "Macro…" dialog against the real service on its mock switcher: the choices and
// the counts they give, the macro file saved as the page's download, a store into the mock's pool and
// the question before a used slot is overwritten.

const served = servePageAndServiceForFile();

const WIDE = [boxRecord(0, true, -800, 500, 2), boxRecord(1, true, 800, 500, 3), boxRecord(2, false), boxRecord(3, false)];

function presetWithMove(id: string, name: string, durationMs: number) {
  return presetRecord(id, name, 0, {
    superSource: { id: 0, boxes: WIDE },
    motion: motionRecord(WIDE, { durationMs, easing: 'linear', entryBehavior: 'right', exitBehavior: 'right' }),
  });
}

test.beforeEach(async ({ page, request }) => {
  const settings = await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: 1, frameRateHz: 30 } });
  expect(settings.status(), await settings.text()).toBe(200);
  await seedPresets(request, [
    presetWithMove('p-wide', 'Wide shot', 400),
    presetWithMove('p-long', 'Long move', 8000),
    presetRecord('p-tight', 'Tight', 400),
  ]);
  await openEditor(page, served.site);
});

function macroDialog(page: Page) {
  return page.getByRole('dialog', { name: 'Switcher Macro' });
}

const ROLES: Record<string, 'combobox' | 'spinbutton' | 'textbox'> = {
  'SuperSource engine': 'combobox',
  'Start from': 'combobox',
  'Macro slot': 'combobox',
  'Macro name': 'textbox',
  'Switcher frame rate': 'spinbutton',
  'Macro animation rate': 'spinbutton',
};

function control(page: Page, name: string) {
  return macroDialog(page).getByRole(ROLES[name]!, { name, exact: true });
}

function sizeLine(page: Page) {
  return macroDialog(page).getByRole('status', { name: 'Macro size' });
}

async function openMacro(page: Page, preset: string): Promise<void> {
  await loadByName(page, preset);
  await page.locator('.active-preset-bar').getByRole('button', { name: 'Macro…' }).click();
  await expect(macroDialog(page)).toBeVisible();
}

/** The mock's pool as the service lists it. */
async function pool(page: Page) {
  const answer = await page.request.get(`${SERVICE}/switcher/macros`);
  expect(answer.status(), await answer.text()).toBe(200);
  return (await answer.json()).macros as { index: number; name: string; used: boolean }[];
}

test('the dialog starts from the preset and counts what each choice gives, as the service does', async ({ page, request }) => {
  await openMacro(page, 'Wide shot');
  await expect(control(page, 'Macro name')).toHaveValue('Wide shot');
  await expect(control(page, 'Start from')).toHaveValue('switcher');
  await expect(control(page, 'Start from').locator('option')).toHaveText(['Switcher now', 'Wide shot', 'Long move', 'Tight']);
  await expect(control(page, 'Switcher frame rate')).toHaveValue('30');
  await expect(control(page, 'Macro animation rate')).toHaveValue('30');
  // One engine on the mock: nothing to choose.
  await expect(control(page, 'SuperSource engine')).toHaveCount(0);
  await expect(control(page, 'Macro slot').locator('option')).toHaveCount(100);

  const countsFor = async (query: string) => {
    const answer = await request.get(`${SERVICE}/presets/p-wide/macro?${query}`);
    expect(answer.status(), await answer.text()).toBe(200);
    return { frames: answer.headers()['orvanta-macro-frames'], ops: answer.headers()['orvanta-macro-ops'] };
  };
  const atShowRate = await countsFor('switcherFrameRate=30&animationRate=30');
  await expect(sizeLine(page)).toHaveText(`${atShowRate.frames} frames, ${atShowRate.ops} steps at 30 frames a second`);

  await control(page, 'Macro animation rate').fill('10');
  const lower = await countsFor('switcherFrameRate=30&animationRate=10');
  await expect(sizeLine(page)).toHaveText(`${lower.frames} frames, ${lower.ops} steps at 10 frames a second (each waits 3 switcher frames)`);

  // A rate that does not divide the switcher's: the service takes the next lower one, and the dialog says so.
  await control(page, 'Switcher frame rate').fill('50');
  await control(page, 'Macro animation rate').fill('30');
  await expect(sizeLine(page)).toContainText(
    "at 25 frames a second (each waits 2 switcher frames). 30 frames a second does not divide the switcher's 50",
  );

  await control(page, 'Start from').selectOption({ label: 'Tight' });
  const fromTight = await countsFor('from=p-tight&switcherFrameRate=50&animationRate=30');
  await expect(sizeLine(page)).toContainText(`${fromTight.frames} frames, ${fromTight.ops} steps at 25`);

  // A choice the service would refuse is said before anything is sent, and both actions wait for it.
  await control(page, 'Switcher frame rate').fill('0');
  await expect(sizeLine(page)).toHaveText("The switcher's frame rate must be a whole number of frames a second from 1 to 240.");
  await expect(macroDialog(page).getByRole('button', { name: 'Save Macro File…' })).toBeDisabled();
  await expect(macroDialog(page).getByRole('button', { name: 'Store in Switcher' })).toBeDisabled();

  await page.keyboard.press('Escape');
  await expect(macroDialog(page)).toHaveCount(0);
  await expect(page.locator('.active-preset-bar').getByRole('button', { name: 'Macro…' })).toBeFocused();
});

test('on a switcher with two engines the dialog starts on the engine in use and sends the one chosen', async ({ page, request }) => {
  expect((await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: 2 } })).status()).toBe(200);
  await openEditor(page, served.site);
  await page.getByRole('button', { name: 'SuperSource 2' }).click();
  await openMacro(page, 'Wide shot');
  await expect(control(page, 'SuperSource engine')).toHaveValue('1');
  await expect(sizeLine(page)).toContainText('steps at 30 frames a second');
  const asked = page.waitForRequest((sent) => sent.url().includes('/presets/p-wide/macro?superSourceId=0&'));
  await control(page, 'SuperSource engine').selectOption({ label: 'SuperSource 1' });
  await asked;
  await expect(sizeLine(page)).toContainText('steps at 30 frames a second');
});

test('"Save Macro File…" outside the Shell downloads the file the service writes for the choices', async ({ page, request }) => {
  await openMacro(page, 'Wide shot');
  await control(page, 'Macro slot').selectOption('9');
  await control(page, 'Macro name').fill('Go <wide> & back');
  const download = page.waitForEvent('download');
  await macroDialog(page).getByRole('button', { name: 'Save Macro File…' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('Go-wide-back-slot-9.xml');
  const text = await readFile((await file.path())!, 'utf8');
  const expected = await request.get(
    `${SERVICE}/presets/p-wide/macro?superSourceId=0&from=switcher&index=8&name=${encodeURIComponent('Go <wide> & back')}&switcherFrameRate=30&animationRate=30`,
  );
  expect(text).toBe(await expected.text());
  expect(text).toContain('name="Go &lt;wide> &amp; back"');
  await expect(macroDialog(page).getByRole('status').filter({ hasText: 'Saved' })).toHaveText('Saved the macro file Go-wide-back-slot-9.xml.');
});

test('"Save Macro File…" inside the Shell asks where with the Shell\u2019s dialog and has the Shell write the file', async ({ page, request }) => {
  await installStandInShell(page, { savePick: '/macros/chosen.xml' });
  await openEditor(page, served.site);
  await openMacro(page, 'Wide shot');
  await control(page, 'Macro slot').selectOption('10');
  await macroDialog(page).getByRole('button', { name: 'Save Macro File…' }).click();
  await expect(macroDialog(page).getByRole('status').filter({ hasText: 'Saved' })).toHaveText('Saved the macro file Wide-shot-slot-10.xml.');
  const shell = await readShell(page);
  expect(shell.calls.filter((call) => call.command === 'dialog.save')).toEqual([
    { command: 'dialog.save', args: { defaultPath: 'Wide-shot-slot-10.xml', filters: [{ name: 'ATEM macro', extensions: ['xml'] }] } },
  ]);
  const expected = await request.get(`${SERVICE}/presets/p-wide/macro?index=9&switcherFrameRate=30&animationRate=30`);
  expect(shell.saved['/macros/chosen.xml']).toBe(await expected.text());
});

test('"Store in Switcher" stores the move in the chosen slot of the mock, which the slot list then names', async ({ page }) => {
  await openMacro(page, 'Wide shot');
  await expect(control(page, 'Macro slot').locator('option[value="3"]')).toHaveText(/^3/);
  await control(page, 'Macro slot').selectOption('3');
  await control(page, 'Macro name').fill('Go wide');
  await macroDialog(page).getByRole('button', { name: 'Store in Switcher' }).click();
  await expect(macroDialog(page).getByRole('status').filter({ hasText: 'Stored' })).toHaveText('Stored "Go wide" in slot 3 of the switcher.');
  expect((await pool(page))[2]).toMatchObject({ index: 2, name: 'Go wide', used: true });
  await expect(control(page, 'Macro slot').locator('option[value="3"]')).toHaveText('3: Go wide');

  // Opened again, it goes to a free slot and shows the used one by name.
  await macroDialog(page).getByRole('button', { name: 'Close' }).click();
  await page.locator('.active-preset-bar').getByRole('button', { name: 'Macro…' }).click();
  await expect(control(page, 'Macro slot').locator('option[value="3"]')).toHaveText('3: Go wide');
  const chosen = Number(await control(page, 'Macro slot').inputValue());
  expect((await pool(page))[chosen - 1]!.used).toBe(false);
});

test('a used slot is replaced only after the question, whether the dialog knew it was used or the service said so', async ({ page }) => {
  const filled = await page.request.post(`${SERVICE}/presets/p-tight/macro`, { data: { index: 4, name: 'Opening' } });
  expect(filled.status(), await filled.text()).toBe(200);
  await openMacro(page, 'Wide shot');
  const slot = control(page, 'Macro slot');
  await expect(slot.locator('option[value="5"]')).toHaveText('5: Opening');
  await slot.selectOption('5');
  const store = macroDialog(page).getByRole('button', { name: 'Store in Switcher' });
  await store.click();
  const question = macroDialog(page).getByRole('group', { name: 'Slot 5 holds "Opening". Replace it?' });
  await expect(question).toBeVisible();
  await expect(store).toBeDisabled();
  await question.getByRole('button', { name: 'Keep It' }).click();
  await expect(question).toHaveCount(0);
  expect((await pool(page))[4]!.name).toBe('Opening');

  await store.click();
  await question.getByRole('button', { name: 'Replace' }).click();
  await expect(macroDialog(page).getByRole('status').filter({ hasText: 'Stored' })).toHaveText('Stored "Wide shot" in slot 5 of the switcher.');
  expect((await pool(page))[4]!.name).toBe('Wide shot');

  // Filled by someone else after the dialog read the pool: the service refuses, and the dialog asks.
  await expect(slot.locator('option[value="6"]')).toHaveText('6 (empty)');
  const meanwhile = await page.request.post(`${SERVICE}/presets/p-tight/macro`, { data: { index: 5, name: 'Meanwhile' } });
  expect(meanwhile.status()).toBe(200);
  await slot.selectOption('6');
  await store.click();
  const asked = macroDialog(page).getByRole('group', { name: 'Slot 6 holds "Meanwhile". Replace it?' });
  await expect(asked).toBeVisible();
  await asked.getByRole('button', { name: 'Replace' }).click();
  await expect(macroDialog(page).getByRole('status').filter({ hasText: 'Stored' })).toHaveText('Stored "Wide shot" in slot 6 of the switcher.');
  expect((await pool(page))[5]!.name).toBe('Wide shot');
});

test('past the size known to play, the dialog warns and offers a lower rate that makes the macro smaller', async ({ page }) => {
  await openMacro(page, 'Long move');
  const warning = macroDialog(page).getByRole('alert');
  await expect(warning).toContainText('more than the 171 of the largest macro known to play on a switcher');
  const offer = warning.getByRole('button', { name: /^Use \d+ frames a second$/ });
  const rate = (await offer.textContent())!.match(/\d+/)![0];
  const before = (await sizeLine(page).textContent())!;
  await offer.click();
  await expect(control(page, 'Macro animation rate')).toHaveValue(rate);
  await expect(sizeLine(page)).toContainText(`steps at ${rate} frames a second`);
  const steps = (text: string) => Number(text.match(/(\d+) steps/)![1]);
  expect(steps((await sizeLine(page).textContent())!)).toBeLessThan(steps(before));
});

test('without a switcher the file can still be saved from a preset, but nothing can be stored', async ({ page, request }) => {
  // Nothing answers the switcher's port on loopback: the service stays at connecting.
  const connect = await request.post(`${SERVICE}/connection`, { data: { host: '127.0.0.1' } });
  expect(connect.status(), await connect.text()).toBe(200);
  try {
    await openEditor(page, served.site);
    await openMacro(page, 'Wide shot');
    await expect(macroDialog(page).getByText('Connect a switcher to see which slots are used.')).toBeVisible();
    await expect(macroDialog(page).getByText('Connect a switcher to store the macro in it.')).toBeVisible();
    await expect(macroDialog(page).getByRole('button', { name: 'Store in Switcher' })).toBeDisabled();
    await expect(control(page, 'Macro slot').locator('option[value="1"]')).toHaveText('1');
    // From the switcher's layout there is nothing to start from; from a preset there is.
    await expect(sizeLine(page)).toHaveText('The switcher is not connected yet.');
    await control(page, 'Start from').selectOption({ label: 'Tight' });
    await expect(sizeLine(page)).toContainText('steps at 30 frames a second');
    const download = page.waitForEvent('download');
    await macroDialog(page).getByRole('button', { name: 'Save Macro File…' }).click();
    expect((await download).suggestedFilename()).toBe('Wide-shot-slot-1.xml');
  } finally {
    expect((await request.post(`${SERVICE}/connection`, { data: { host: '' } })).status()).toBe(200);
  }
});
