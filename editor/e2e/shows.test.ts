import { test, expect, type APIRequestContext, type Page } from '@playwright/test';
import { readFile } from 'node:fs/promises';
import { blurControls, field, openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import { activeBar, presetNames, presetRecord, seedPresets } from './presets-helpers';
import { deepShowText } from '../tests/support/deepShow';
import {
  changeShell,
  closePrompt,
  commandsAsked,
  fire,
  installStandInShell,
  promptButton,
  readShell,
  seedSettings,
  serviceHolds,
  serviceRecords,
  showText,
  type ShellSetup,
} from './shows-helpers';

// Saving and opening shows, the close prompt and the show restored at start-up, with the built page
// and the real service. The Shell's dialogs, menu events and approvals come from a stand-in bridge.

const SAVED = '/shows/Gala.orvanta';
const OTHER = '/shows/Other.orvanta';
const SETTINGS = { frameRateHz: 30, atemHost: '' };

const served = servePageAndServiceForFile();

const working = () => [presetRecord('w-b', 'Bravo', 800), presetRecord('w-a', 'Alpha', -800)];
const otherPresets = () => [presetRecord('o-1', 'Opening', 100), presetRecord('o-2', 'Finale', -100, { updatedAt: '2026-04-05T06:07:08.000Z' })];
const otherShow = () => showText({ frameRateHz: 50, atemHost: '127.0.0.1' }, otherPresets());

test.beforeEach(async ({ request }) => {
  await seedPresets(request, working());
  await seedSettings(request, SETTINGS);
});

/** The Editor inside the stand-in Shell, once the start-up restore has asked for the recent show. */
async function openInShell(page: Page, setup: ShellSetup = {}): Promise<void> {
  await installStandInShell(page, setup);
  await openEditor(page, served.site);
  await expect.poll(() => commandsAsked(page)).toContain('get_most_recent_file');
}

/** A recent show equal to what the service holds: the Editor starts with nothing unsaved. */
async function matchingRecent(request: APIRequestContext): Promise<ShellSetup> {
  return { recent: [SAVED], files: { [SAVED]: showText(SETTINGS, await serviceRecords(request)) } };
}

async function savedText(page: Page, path = SAVED): Promise<string> {
  await expect.poll(async () => (await readShell(page)).saved[path]).toBeTruthy();
  return (await readShell(page)).saved[path]!;
}

async function approvals(page: Page): Promise<string[]> {
  return (await commandsAsked(page)).filter((command) => command.startsWith('approve_'));
}

test.describe('saving', () => {
  test('stage edits with no active preset become a preset, the file holds the service\u2019s records, and a second save is identical', async ({
    page,
    request,
  }) => {
    await openInShell(page);
    await field(page, 'X value').fill('1200');
    await blurControls(page);
    await fire(page, 'native-menu-save-show');
    const first = await savedText(page);
    await expect(presetNames(page)).toHaveCount(3);
    const show = JSON.parse(first);
    expect(show.presets).toEqual(await serviceRecords(request));
    expect(show.presets[0].superSource.boxes[0].x).toBe(1200);
    expect(show.settings).toEqual(SETTINGS);
    const shell = await readShell(page);
    expect(shell.calls.find((call) => call.command === 'dialog.save')!.args).toEqual({
      defaultPath: 'orvanta-show.orvanta',
      filters: [{ name: 'Orvanta show', extensions: ['orvanta'] }],
    });
    expect(shell.recent).toEqual([SAVED]);

    // The show has its file now: Save writes straight back to it, Save As asks, starting from it.
    await fire(page, 'native-menu-save-show');
    await expect.poll(async () => (await commandsAsked(page)).filter((c) => c === 'save_show_file')).toHaveLength(2);
    expect((await commandsAsked(page)).filter((c) => c === 'dialog.save')).toHaveLength(1);
    expect(await savedText(page)).toBe(first);
    await changeShell(page, { savePick: OTHER });
    await fire(page, 'native-menu-save-show-as');
    expect(await savedText(page, OTHER)).toBe(first);
    const asked = (await readShell(page)).calls.filter((call) => call.command === 'dialog.save');
    expect(asked.map((call) => (call.args as { defaultPath: string }).defaultPath)).toEqual(['orvanta-show.orvanta', SAVED]);
    await expect.poll(async () => (await readShell(page)).title).toEqual({ name: 'Other', unsaved: false });
    // Saved: a close goes through at once.
    await fire(page, 'native-close-requested');
    await expect.poll(() => approvals(page)).toEqual(['approve_close']);
  });

  test('a cancelled save dialog says nothing and leaves the show unsaved; from the prompt, the prompt stays', async ({ page }) => {
    await openInShell(page, { savePick: null });
    await fire(page, 'native-menu-save-show');
    await expect.poll(() => commandsAsked(page)).toContain('dialog.save');
    await fire(page, 'native-close-requested');
    await expect(closePrompt(page)).toBeVisible();
    await promptButton(page, 'Save').click();
    await expect.poll(async () => (await commandsAsked(page)).filter((c) => c === 'dialog.save')).toHaveLength(2);
    await expect(closePrompt(page)).toBeVisible();
    await expect(page.getByRole('alert')).toHaveCount(0);
    expect(await approvals(page)).toEqual([]);
    expect(await commandsAsked(page)).not.toContain('save_show_file');
  });

  test('a failing record_recent_file shows its message and keeps the show unsaved', async ({ page }) => {
    await openInShell(page, { refuse: { record_recent_file: 'Could not write recent-files.json: Permission denied' } });
    await fire(page, 'native-menu-save-show');
    await expect(page.getByRole('alert')).toHaveText(/Could not write recent-files\.json: Permission denied/);
    await savedText(page);
    await fire(page, 'native-close-requested');
    await expect(closePrompt(page)).toBeVisible();
  });
});

test.describe('opening', () => {
  test('with unsaved changes the prompt comes first: "Cancel" changes nothing, "Don\u2019t Save" opens the show', async ({ page, request }) => {
    await openInShell(page, { openPick: OTHER, files: { [OTHER]: otherShow() } });
    const before = await serviceHolds(request);
    await fire(page, 'native-menu-open-show');
    await expect(closePrompt(page)).toBeVisible();
    await promptButton(page, 'Cancel').click();
    await expect(closePrompt(page)).toHaveCount(0);
    expect(await serviceHolds(request)).toEqual(before);
    await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha']);

    await fire(page, 'native-menu-open-show');
    await promptButton(page, "Don't Save").click();
    await expect(presetNames(page)).toHaveText(['Opening', 'Finale']);
    expect(await serviceRecords(request)).toEqual(otherPresets());
    expect((await serviceHolds(request)).settings).toMatchObject({ frameRateHz: 50, atemHost: '127.0.0.1' });
    await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Opening');
    const shell = await readShell(page);
    expect(shell.calls.find((call) => call.command === 'dialog.open')!.args).toEqual({
      filters: [{ name: 'Orvanta show', extensions: ['orvanta', 'json'] }],
    });
    expect(shell.recent[0]).toBe(OTHER);
    // Opened: nothing is unsaved.
    await fire(page, 'native-quit-requested');
    await expect.poll(() => approvals(page)).toEqual(['approve_quit']);
  });

  test('a recent show opens through the Shell\u2019s list', async ({ page, request }) => {
    const setup = await matchingRecent(request);
    await openInShell(page, { ...setup, recent: [SAVED, OTHER], files: { ...setup.files, [OTHER]: otherShow() } });
    await fire(page, 'native-menu-open-recent', OTHER);
    await expect(presetNames(page)).toHaveText(['Opening', 'Finale']);
    // The recent list is written after the presets are shown, so wait for it rather than read it once.
    await expect.poll(async () => (await readShell(page)).recent).toEqual([OTHER, SAVED]);
    await fire(page, 'native-menu-open-recent', '/shows/Elsewhere.orvanta');
    await expect(page.getByRole('alert')).toHaveText(/The show is not in the recent files list/);
  });

  const bad: [name: string, contents: string | { refusal: string }, message: RegExp][] = [
    [
      'a file that is not a show',
      JSON.stringify({ schemaVersion: 2, settings: SETTINGS, presets: [] }),
      /^The selected file is not an Orvanta show$/,
    ],
    ['a bad rate', showText({ frameRateHz: 61 }, []), /^The show contains an invalid animation rate$/],
    ['a bad address', showText({ frameRateHz: 30, atemHost: null }, []), /^The show contains an invalid ATEM IP address$/],
    ['a preset that is not an object', showText(SETTINGS, [7]), /^The show contains an invalid preset$/],
    ['a show nested 100000 levels deep inside a preset', deepShowText(100_000), /^The selected file nests deeper than 64 levels$/],
    ['a file that is not UTF-8', { refusal: `Could not read ${OTHER}: stream did not contain valid UTF-8` }, /stream did not contain valid UTF-8/],
    [
      'an address the service refuses',
      showText({ frameRateHz: 50, atemHost: 'gala' }, otherPresets()),
      /^The ATEM address "gala" is not an IPv4 address such as 192\.168\.10\.240\.$/,
    ],
    ['a preset outside the switcher units', showText(SETTINGS, [presetRecord('o-1', 'Too far', 9999)]), /4800/],
    ['two presets with one id', showText(SETTINGS, [presetRecord('o-1', 'One', 0), presetRecord('o-1', 'Two', 10)]), /id/i],
  ];
  for (const [name, contents, message] of bad) {
    test(`${name} gets a clear message and changes nothing`, async ({ page, request }) => {
      const setup = await matchingRecent(request);
      const files: Record<string, string> = { ...setup.files };
      const unreadable: Record<string, string> = {};
      if (typeof contents === 'string') files[OTHER] = contents;
      else unreadable[OTHER] = contents.refusal;
      await openInShell(page, { ...setup, files, unreadable, openPick: OTHER });
      await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Bravo');
      const before = await serviceHolds(request);
      await fire(page, 'native-menu-open-show');
      await expect(page.getByRole('alert').locator('.error-text')).toHaveText(message);
      await expect(closePrompt(page)).toHaveCount(0);
      expect(await serviceHolds(request)).toEqual(before);
      await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha']);
      await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Bravo');
      expect((await readShell(page)).recent).toEqual([SAVED]);
    });
  }
});

test.describe('start-up', () => {
  test('a recent show equal to the service opens nothing and asks nothing', async ({ page, request }) => {
    await openInShell(page, await matchingRecent(request));
    await expect(activeBar(page).locator('.active-preset-name')).toHaveText('Bravo');
    await expect(closePrompt(page)).toHaveCount(0);
    expect(await commandsAsked(page)).not.toContain('record_recent_file');
    await fire(page, 'native-close-requested');
    await expect.poll(() => approvals(page)).toEqual(['approve_close']);
  });

  test('a different recent show raises the prompt with the open waiting behind it', async ({ page, request }) => {
    await openInShell(page, { recent: [OTHER], files: { [OTHER]: otherShow() } });
    await expect(closePrompt(page)).toBeVisible();
    expect((await serviceHolds(request)).presets.map((entry: { id: string }) => entry.id)).toEqual(['w-b', 'w-a']);
    await promptButton(page, "Don't Save").click();
    await expect(presetNames(page)).toHaveText(['Opening', 'Finale']);
    expect(await serviceRecords(request)).toEqual(otherPresets());
  });

  test('no recent show and a library make a later close ask', async ({ page }) => {
    await openInShell(page);
    await fire(page, 'native-close-requested');
    await expect(closePrompt(page)).toBeVisible();
    expect(await approvals(page)).toEqual([]);
  });

  const unreadable: [what: string, text: string, message: string][] = [
    ['is not a show', '{"schemaVersion":1}', 'The selected file is not an Orvanta show'],
    ['nests 100000 levels deep inside a preset', deepShowText(100_000), 'The selected file nests deeper than 64 levels'],
  ];
  for (const [what, text, message] of unreadable) {
    test(`a recent show that ${what} is reported in the banner`, async ({ page, request }) => {
      await openInShell(page, { recent: [OTHER], files: { [OTHER]: text } });
      await expect(page.getByRole('alert')).toHaveText(new RegExp(`^Could not restore the recent show: ${message}`));
      await expect(closePrompt(page)).toHaveCount(0);
      expect((await serviceHolds(request)).presets.map((entry: { id: string }) => entry.id)).toEqual(['w-b', 'w-a']);
    });
  }
});

test.describe('closing and quitting', () => {
  test('with nothing unsaved a close is approved at once; a refused one shows its text', async ({ page, request }) => {
    await seedPresets(request, []);
    await openInShell(page, { refuse: { approve_close: 'Main window is not available' } });
    await fire(page, 'native-close-requested');
    await expect(page.getByRole('alert')).toHaveText(/Main window is not available/);
    await expect(closePrompt(page)).toHaveCount(0);
    expect(await approvals(page)).toEqual(['approve_close']);
  });

  test('with unsaved changes "Save" saves and then approves', async ({ page, request }) => {
    await openInShell(page);
    await fire(page, 'native-quit-requested');
    await fire(page, 'native-close-requested');
    await promptButton(page, 'Save').click();
    await expect(closePrompt(page)).toHaveCount(0);
    const asked = (await commandsAsked(page)).filter((command) => !['get_app_version', 'get_most_recent_file'].includes(command));
    // The latest request wins: the close, not the quit.
    expect(asked).toEqual(['dialog.save', 'save_show_file', 'record_recent_file', 'approve_close']);
    expect(JSON.parse(await savedText(page)).presets).toEqual(await serviceRecords(request));
  });

  test('the prompt is a modal dialog: focus on "Save" and kept inside, Escape cancels, one save at a time', async ({ page }) => {
    await openInShell(page, { holdSave: true });
    await fire(page, 'native-close-requested');
    const dialog = closePrompt(page);
    await expect(dialog).toBeVisible();
    await expect(dialog.getByText('Your presets or connection settings have changed.')).toBeVisible();
    await expect(dialog.getByRole('button')).toHaveText(['Save', "Don't Save", 'Cancel']);
    await expect(promptButton(page, 'Save')).toBeFocused();
    for (const name of ["Don't Save", 'Cancel', 'Save'] as const) {
      await page.keyboard.press('Tab');
      await expect(promptButton(page, name)).toBeFocused();
    }
    await page.keyboard.press('Shift+Tab');
    await expect(promptButton(page, 'Cancel')).toBeFocused();
    // Shown as a modal dialog: the view behind it is inert.
    expect(await page.evaluate(() => document.querySelector('dialog')!.matches(':modal'))).toBe(true);

    await promptButton(page, 'Save').click();
    await expect(promptButton(page, 'Save')).toBeDisabled();
    await expect(promptButton(page, 'Cancel')).toBeDisabled();
    await promptButton(page, 'Save').click({ force: true });
    // The records are gathered from the service before the save dialog opens: release it only once it is open.
    await expect.poll(() => commandsAsked(page)).toContain('dialog.save');
    await page.evaluate(() => (window as unknown as { __shell: { finishSave(): void } }).__shell.finishSave());
    await expect(closePrompt(page)).toHaveCount(0);
    expect((await commandsAsked(page)).filter((command) => command === 'dialog.save')).toHaveLength(1);

    // A new unsaved change and a quit: Escape is "Cancel".
    await field(page, 'X value').fill('600');
    await blurControls(page);
    await fire(page, 'native-quit-requested');
    await expect(dialog).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
    expect(await approvals(page)).toEqual(['approve_close']);
  });
});

test('outside the Shell, "Save" in the debug prompt downloads the show', async ({ page, request }) => {
  await page.goto(`${served.site.url}?debug-dirty-prompt`);
  await expect(closePrompt(page)).toBeVisible();
  await expect(presetNames(page)).toHaveText(['Bravo', 'Alpha']);
  const download = page.waitForEvent('download');
  await promptButton(page, 'Save').click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('orvanta-show.orvanta');
  const show = JSON.parse(await readFile((await file.path())!, 'utf8'));
  expect(show).toEqual({ schemaVersion: 1, settings: SETTINGS, presets: await serviceRecords(request) });
  await expect(closePrompt(page)).toHaveCount(0);
});
