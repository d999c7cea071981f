import { test, expect, type Page } from '@playwright/test';
import { openEditor, servePageAndServiceForFile } from './frame-stage-helpers';

// The Preferences dialog inside the Shell. The real Shell cannot be made to fail its preference
// commands here, so a stand-in bridge answers them as each test says; the service is the real one.

const served = servePageAndServiceForFile();

interface ShellScript {
  /** Each get_preferences answers the next entry: a record, or a text to reject with; the last repeats. */
  reads: ({ menuBarIcon: boolean; launchAtLogin: boolean } | string)[];
  /** Rejections of the commands that change something, by command. */
  refusals?: Record<string, string>;
}

/** A stand-in Shell: answers check_daemon, the version and the preference commands; the test fires its events. */
async function standInShell(page: Page, script: ShellScript): Promise<void> {
  await page.addInitScript((s: ShellScript) => {
    const handlers = new Map<string, ((payload: unknown) => void)[]>();
    const w = window as unknown as Record<string, unknown>;
    const calls: { command: string; args: unknown }[] = [];
    let held: (() => void) | null = null;
    let hold = false;
    let reads = 0;
    w.__calls = calls;
    w.__fire = (name: string) => handlers.get(name)?.forEach((h) => h(null));
    w.__hold = (on: boolean) => {
      hold = on;
      if (!on && held) held();
    };
    const answer = async (command: string, args: unknown) => {
      // No recent show to restore at start-up.
      if (command === 'check_daemon' || command === 'get_most_recent_file' || command === 'set_show_title') return null;
      if (command === 'get_app_version') return '1.0.11';
      calls.push({ command, args });
      const refusal = s.refusals?.[command];
      if (refusal) throw refusal;
      if (command === 'get_preferences') {
        if (hold) await new Promise<void>((release) => (held = release));
        const entry = s.reads[Math.min(reads++, s.reads.length - 1)]!;
        if (typeof entry === 'string') throw entry;
        return entry;
      }
      if (['set_menu_bar_icon', 'set_launch_at_login', 'open_logs_folder', 'approve_close'].includes(command)) return null;
      throw `unknown command ${command}`;
    };
    w.__ORVANTA__ = {
      invoke: (command: string, args?: unknown) => answer(command, args),
      listen: (name: string, handler: (payload: unknown) => void) => {
        handlers.set(name, [...(handlers.get(name) ?? []), handler]);
        return Promise.resolve(() =>
          handlers.set(
            name,
            (handlers.get(name) ?? []).filter((h) => h !== handler),
          ),
        );
      },
    };
  }, script);
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Preferences' });
const fire = (page: Page, name: string) => page.evaluate((n) => (window as unknown as { __fire: (n: string) => void }).__fire(n), name);
const hold = (page: Page, on: boolean) => page.evaluate((o) => (window as unknown as { __hold: (o: boolean) => void }).__hold(o), on);
const commands = (page: Page) => page.evaluate(() => (window as unknown as { __calls: { command: string; args: unknown }[] }).__calls);

const stored = { menuBarIcon: true, launchAtLogin: false };

test('the menu opens the dialog, which loads the Shell preferences once however often the menu asks', async ({ page }) => {
  await standInShell(page, { reads: [stored] });
  await openEditor(page, served.site);
  await expect(page.getByRole('button', { name: 'Settings' })).toHaveCount(0);
  const address = page.getByRole('textbox', { name: 'ATEM IP address' });
  await address.focus();
  await hold(page, true);
  await fire(page, 'native-menu-preferences');
  await expect(dialog(page).getByText('Loading preferences...')).toBeVisible();
  await expect(dialog(page).getByRole('button', { name: 'Done' })).toBeDisabled();
  await fire(page, 'native-menu-preferences');
  await hold(page, false);
  const icon = dialog(page).getByRole('checkbox', { name: 'Show menu bar icon' });
  await expect(icon).toBeChecked();
  await expect(dialog(page).getByRole('checkbox', { name: 'Launch at login' })).not.toBeChecked();
  await expect(dialog(page).getByText('The menu bar icon keeps Orvanta running when the editor closes.')).toBeVisible();
  await expect(dialog(page).getByText('Loading preferences...')).toHaveCount(0);
  expect((await commands(page)).filter((call) => call.command === 'get_preferences')).toHaveLength(1);
  await page.keyboard.press('Escape');
  await expect(dialog(page)).toHaveCount(0);
  // Back where the focus was before the dialog opened.
  await expect(address).toBeFocused();
});

test('a failed read shows the Shell\u2019s text and a Retry that repeats the opening', async ({ page }) => {
  await standInShell(page, { reads: ['poisoned lock: another task failed inside', stored] });
  await openEditor(page, served.site);
  await fire(page, 'native-menu-preferences');
  const shown = dialog(page);
  await expect(shown.getByRole('alert')).toHaveText('poisoned lock: another task failed inside');
  await expect(shown.getByRole('checkbox')).toHaveCount(0);
  await expect(shown.getByText('Loading preferences...')).toHaveCount(0);
  // The preferences' Retry sits beside "Done"; Companion has a record and offers none.
  await shown.getByRole('button', { name: 'Retry' }).click();
  await expect(shown.getByRole('checkbox', { name: 'Show menu bar icon' })).toBeChecked();
  await expect(shown.getByRole('alert')).toHaveCount(0);
  await expect(shown.getByRole('button', { name: 'Retry' })).toHaveCount(0);
});

test('a refused box is set back, with the refresh failure appended when the record cannot be read again', async ({ page }) => {
  await standInShell(page, {
    reads: [stored, 'the preferences file is unreadable'],
    refusals: { set_launch_at_login: 'Launch at login requires an app bundle; it is unavailable in the development server.' },
  });
  await openEditor(page, served.site);
  await fire(page, 'native-menu-preferences');
  const login = dialog(page).getByRole('checkbox', { name: 'Launch at login' });
  await login.click();
  await expect(dialog(page).getByRole('alert')).toHaveText(
    'Launch at login requires an app bundle; it is unavailable in the development server. Could not refresh preferences: the preferences file is unreadable',
  );
  await expect(login).not.toBeChecked();
  await expect(login).toBeEnabled();
  const sent = (await commands(page)).find((call) => call.command === 'set_launch_at_login');
  expect(sent?.args).toEqual({ enabled: true });
});

test('the menu bar icon box and Open Logs Folder reach the Shell', async ({ page }) => {
  await standInShell(page, { reads: [stored], refusals: { open_logs_folder: 'No application opens folders here' } });
  await openEditor(page, served.site);
  await fire(page, 'native-menu-preferences');
  const icon = dialog(page).getByRole('checkbox', { name: 'Show menu bar icon' });
  await icon.uncheck();
  await expect(icon).not.toBeChecked();
  await expect(icon).toBeEnabled();
  await dialog(page).getByRole('button', { name: 'Open Logs Folder' }).click();
  await expect(dialog(page).getByRole('alert')).toHaveText('No application opens folders here');
  const sent = (await commands(page)).filter((call) => call.command !== 'get_preferences');
  expect(sent).toEqual([
    { command: 'set_menu_bar_icon', args: { enabled: false } },
    { command: 'open_logs_folder', args: undefined },
  ]);
});

test.describe('a connection setting marks the show changed, so a close asks first', () => {
  const cases: [string, ((page: Page) => Promise<void>) | null, boolean][] = [
    ['nothing changed', null, false],
    ['an address typed', (page) => page.getByRole('textbox', { name: 'ATEM IP address' }).fill('10.0.0.1'), true],
    [
      'a connect to 127.0.0.1',
      async (page) => {
        // The service already keeps the address, so the field is filled without typing, which
        // would mark the show by itself.
        await page.evaluate(() =>
          fetch('http://127.0.0.1:8090/api/v1/connection', {
            method: 'POST',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify({ host: '127.0.0.1' }),
          }),
        );
        await page.reload();
        await expect(page.getByRole('textbox', { name: 'ATEM IP address' })).toHaveValue('127.0.0.1');
        // The status already says "Connecting" from the service's own attempt, so the test waits for
        // the connect's answer and for the button to come back, after which the show is marked.
        const connect = page.getByRole('button', { name: 'Connect' });
        const answered = page.waitForResponse((r) => r.url().endsWith('/api/v1/connection') && r.request().method() === 'POST');
        await connect.click();
        await answered;
        await expect(connect).toBeEnabled();
        await expect(page.getByRole('region', { name: 'Connection' }).getByRole('status')).toHaveText('Connecting');
      },
      true,
    ],
    [
      'a committed rate of 24',
      async (page) => {
        const rate = page.getByRole('spinbutton', { name: 'Animation frame rate' });
        await rate.fill('24');
        await rate.press('Enter');
        await expect
          .poll(() =>
            page.evaluate(() =>
              fetch('http://127.0.0.1:8090/api/v1/settings')
                .then((r) => r.json())
                .then((s) => s.frameRateHz),
            ),
          )
          .toBe(24);
      },
      true,
    ],
  ];
  for (const [name, change, asks] of cases) {
    test(name, async ({ page }) => {
      await standInShell(page, { reads: [stored] });
      await openEditor(page, served.site);
      await page.waitForTimeout(300);
      if (change) await change(page);
      await fire(page, 'native-close-requested');
      const prompt = page.getByRole('dialog', { name: 'Save changes to this show?' });
      if (asks) await expect(prompt).toBeVisible();
      else await expect.poll(async () => (await commands(page)).map((call) => call.command)).toContain('approve_close');
      if (asks) expect((await commands(page)).map((call) => call.command)).not.toContain('approve_close');
      else await expect(prompt).toHaveCount(0);
    });
  }
});
