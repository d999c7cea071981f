import { test, expect, type Page } from '@playwright/test';
import { waitUntilPortIsFree, type RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import { openEditor, startServiceFor } from './frame-stage-helpers';

// The frame's dealings with the real service: the status poll, the switcher state behind the source
// choices, and the error banner fed by the Shell's events.

let site: StaticSite;
let daemon: RunningDaemon | undefined;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

test.afterAll(async () => {
  await site?.close();
});

function watchRequests(page: Page, path: string) {
  const seen = { answered: 0, failed: 0 };
  page.on('requestfinished', (request) => {
    if (new URL(request.url()).pathname === path) seen.answered += 1;
  });
  page.on('requestfailed', (request) => {
    if (new URL(request.url()).pathname === path) seen.failed += 1;
  });
  return seen;
}

test('the source choices follow the switcher state the service reports', async ({ page, request }) => {
  daemon = await startServiceFor(site);
  await openEditor(page, site);
  const state = await (await request.get('http://127.0.0.1:8090/api/v1/state')).json();
  const expected = [
    '0 · Black',
    ...state.inputs
      .filter((input: { id: number; availability: string[] }) => input.id !== 0 && input.availability.includes('superSourceBox'))
      .sort((a: { id: number }, b: { id: number }) => a.id - b.id)
      .map(
        (input: { id: number; longName: string; shortName: string }) => `${input.id} · ${input.longName || input.shortName || `Input ${input.id}`}`,
      ),
  ];
  const source = page.getByRole('combobox', { name: 'Source' });
  await expect(source.locator('option')).toHaveText(expected);
  await expect(source).toHaveValue('1');
});

test('inputs a box may not show are left out, and a box holding one shows it marked as not available', async ({ page }) => {
  daemon = await startServiceFor(site);
  // The mock lets a box show every input, so its answer is changed on the way to the page as a real
  // switcher would send it: the first camera and the colour generators lose the box use.
  const refused = new Set([1, 2001, 2002]);
  await page.route('**/api/v1/state', async (route) => {
    const response = await route.fetch();
    const state = await response.json();
    for (const input of state.inputs) {
      if (refused.has(input.id)) input.availability = ['auxiliary', 'multiviewer'];
    }
    await route.fulfill({ response, json: state });
  });
  await openEditor(page, site);
  const source = page.getByRole('combobox', { name: 'Source' });
  const options = source.locator('option');
  // Box 1 holds input 1 from the start: still shown, first, and said to be unavailable.
  await expect(options.first()).toHaveText('1 · CAM1 (not available)');
  await expect(source).toHaveValue('1');
  const texts = await options.allTextContents();
  expect(texts[1]).toBe('0 · Black');
  expect(texts.filter((text) => text.startsWith('2001 ') || text.startsWith('2002 '))).toEqual([]);
  expect(texts).toContain('2 · Camera 2');
  // Once the box shows another input, the refused one is no longer listed at all.
  await source.selectOption('2');
  await expect(options.first()).toHaveText('0 · Black');
  await expect(options.filter({ hasText: 'not available' })).toHaveCount(0);
  await expect(options.filter({ hasText: /^1 · / })).toHaveCount(0);
});

test('without a service the stand-in source choices stay, and settings failures reach the banner', async ({ page }) => {
  await waitUntilPortIsFree(8090);
  await openEditor(page, site);
  const options = page.getByRole('combobox', { name: 'Source' }).locator('option');
  await expect(options).toHaveCount(21);
  await expect(options.nth(0)).toHaveText('0 · Black');
  await expect(options.nth(20)).toHaveText('20 · Input 20');
  await expect(page.getByRole('alert')).toBeVisible();
  await page.getByRole('button', { name: 'Dismiss error' }).click();
  await expect(page.getByRole('alert')).toHaveCount(0);
});

test('the status poll sees the service go away and come back, and reads the switcher again', async ({ page }) => {
  daemon = await startServiceFor(site);
  const status = watchRequests(page, '/api/v1/status');
  const state = watchRequests(page, '/api/v1/state');
  await openEditor(page, site);
  await expect.poll(() => status.answered, { timeout: 10_000 }).toBeGreaterThan(3);
  await expect.poll(() => state.answered).toBeGreaterThanOrEqual(1);

  await daemon.stop();
  daemon = undefined;
  await expect.poll(() => status.failed, { timeout: 10_000 }).toBeGreaterThan(2);

  // Reads answered before the service came back.
  const stateWhileAway = state.answered;
  daemon = await startServiceFor(site);
  const answeredBefore = status.answered;
  await expect.poll(() => status.answered, { timeout: 10_000 }).toBeGreaterThan(answeredBefore);
  // Disconnected to connected: the switcher state is read again. From then on the live view reads
  // it along with the status poll, never more often than the poll reads the status; the reload on a
  // new connection being made once is the status monitor's own test.
  await expect.poll(() => state.answered, { timeout: 10_000 }).toBeGreaterThan(stateWhileAway);
  const statusFrom = status.answered;
  const stateFrom = state.answered;
  await expect.poll(() => status.answered - statusFrom, { timeout: 10_000 }).toBeGreaterThanOrEqual(3);
  expect(state.answered - stateFrom).toBeLessThanOrEqual(status.answered - statusFrom + 1);
});

/** A stand-in Shell bridge whose events the test fires; `listen` fails when asked to. */
async function withStandInShell(page: Page, failListen: boolean): Promise<void> {
  await page.addInitScript((fail) => {
    const handlers = new Map<string, ((payload: unknown) => void)[]>();
    const w = window as unknown as Record<string, unknown>;
    w.__fire = (name: string, payload: unknown) => handlers.get(name)?.forEach((h) => h(payload));
    w.__ORVANTA__ = {
      invoke: (command: string) =>
        command === 'check_daemon' || command === 'get_most_recent_file' || command === 'set_show_title'
          ? Promise.resolve(null)
          : command === 'get_app_version'
            ? Promise.resolve('1.0.11')
            : Promise.reject(`unknown command ${command}`),
      listen: (name: string, handler: (payload: unknown) => void) => {
        if (fail) return Promise.reject('the event channel is closed');
        handlers.set(name, [...(handlers.get(name) ?? []), handler]);
        return Promise.resolve(() =>
          handlers.set(
            name,
            (handlers.get(name) ?? []).filter((h) => h !== handler),
          ),
        );
      },
    };
  }, failListen);
}

test('the banner shows the slot of highest precedence, and dismissing clears them all', async ({ page }) => {
  // No service: the settings read fails into serviceError; the failed subscriptions go to
  // connectionError, which ranks above it.
  await waitUntilPortIsFree(8090);
  await withStandInShell(page, true);
  const settings = watchRequests(page, '/api/v1/settings');
  const lan = watchRequests(page, '/api/v1/companion/lan');
  await openEditor(page, site);
  const alert = page.getByRole('alert');
  await expect(alert).toHaveText(/the event channel is closed/);
  // Both reads have failed into serviceError by now, and the banner still speaks for connectionError.
  await expect.poll(() => settings.failed + lan.failed).toBeGreaterThanOrEqual(2);
  await expect(alert.getByText('the event channel is closed', { exact: true })).toBeVisible();
  await expect(alert.getByText('Failed to fetch')).toHaveCount(0);
  await page.getByRole('button', { name: 'Dismiss error' }).click();
  await expect(alert).toHaveCount(0);
});

test('daemon-error stops the poll and shows its text until daemon-restarted clears it', async ({ page }) => {
  daemon = await startServiceFor(site);
  await withStandInShell(page, false);
  const status = watchRequests(page, '/api/v1/status');
  await openEditor(page, site);
  await expect.poll(() => status.answered, { timeout: 10_000 }).toBeGreaterThan(2);
  await page.evaluate(() => (window as unknown as { __fire: (n: string, p: unknown) => void }).__fire('daemon-error', 'The service ended'));
  await expect(page.getByRole('alert')).toHaveText(/The service ended/);
  await page.waitForTimeout(700);
  const stopped = status.answered;
  await page.waitForTimeout(1500);
  expect(status.answered).toBe(stopped);
  await page.evaluate(() => (window as unknown as { __fire: (n: string, p: unknown) => void }).__fire('daemon-restarted', null));
  await expect(page.getByRole('alert')).toHaveCount(0);
  await expect.poll(() => status.answered, { timeout: 10_000 }).toBeGreaterThan(stopped + 2);
});
