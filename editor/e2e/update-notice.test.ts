import { test, expect, type Page } from '@playwright/test';
import { serveBuiltPage, type StaticSite } from './support/built-page';

// The built page inside a stand-in Shell: the bridge is installed before the page's scripts, answers
// the running version and the feed from each test's table, emits the menu's update check on demand and
// records the download page being opened.

type FeedStep = { status: number; body: string } | 'fails';

interface StandIn {
  feedAsked: number;
  pageOpened: number;
  listening(event: string): boolean;
  emit(event: string): void;
}

declare global {
  interface Window {
    __standIn?: StandIn;
  }
}

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterAll(async () => {
  await site.close();
});

async function openInStandInShell(page: Page, running: string, feed: FeedStep[], updateHost = '127.0.0.1:9'): Promise<void> {
  await page.addInitScript(
    ({ running, feed, updateHost }) => {
      const handlers = new Map<string, Set<(payload: unknown) => void>>();
      const standIn = {
        feedAsked: 0,
        pageOpened: 0,
        listening: (event: string) => (handlers.get(event)?.size ?? 0) > 0,
        emit: (event: string) => handlers.get(event)?.forEach((handler) => handler(null)),
      };
      window.__standIn = standIn;
      const refuse = (what: string) => Promise.reject(`not in this stand-in: ${what}`);
      Object.defineProperty(window, '__ORVANTA__', {
        value: {
          updateHost,
          invoke: (command: string) => (command === 'get_app_version' ? Promise.resolve(running) : refuse(command)),
          listen: (event: string, handler: (payload: unknown) => void) => {
            const set = handlers.get(event) ?? new Set();
            handlers.set(event, set);
            set.add(handler);
            return Promise.resolve(() => set.delete(handler));
          },
          dialog: { open: () => refuse('dialog'), save: () => refuse('dialog') },
          readTextFile: () => refuse('readTextFile'),
          fetchUpdateFeed: () => {
            const step = feed[Math.min(standIn.feedAsked, feed.length - 1)];
            standIn.feedAsked += 1;
            return step === 'fails' || step === undefined ? refuse('the feed') : Promise.resolve(step);
          },
          openUpdatePage: () => {
            standIn.pageOpened += 1;
            return Promise.resolve();
          },
        },
      });
    },
    { running, feed, updateHost },
  );
  await page.goto(site.url);
}

const feedOf = (version: string): FeedStep => ({ status: 200, body: JSON.stringify({ version }) });
const feedAsked = (page: Page) => page.evaluate(() => window.__standIn!.feedAsked);

async function checkFromTheMenu(page: Page): Promise<void> {
  await expect.poll(() => page.evaluate(() => window.__standIn!.listening('native-menu-check-for-updates'))).toBe(true);
  const before = await feedAsked(page);
  await page.evaluate(() => window.__standIn!.emit('native-menu-check-for-updates'));
  await expect.poll(() => feedAsked(page)).toBe(before + 1);
}

function notice(page: Page) {
  return page.getByRole('status').filter({ has: page.getByRole('button', { name: 'Dismiss update notice' }) });
}

test.describe('the update notice', () => {
  test('tells of a newer version at the foot of the stage column, in a polite status region', async ({ page }) => {
    await openInStandInShell(page, '1.0.11', [feedOf('9.0.0')]);
    await expect(notice(page)).toBeVisible();
    await expect(notice(page).locator('p')).toHaveText('An update is available. Download Orvanta 9.0.0.');
    await expect(notice(page)).toHaveAttribute('aria-live', 'polite');
    await expect(notice(page).getByRole('button', { name: 'Orvanta 9.0.0' })).toBeVisible();
    await expect(notice(page).getByRole('button', { name: 'Dismiss update notice' })).toHaveAttribute('title', 'Dismiss update notice');
    await expect(notice(page).getByRole('button', { name: 'Dismiss update notice' })).toHaveText('×');
    // The last region of the column is the message area, and the notice stands last in it.
    const last = await page.evaluate(() => {
      const foot = document.querySelector('.stage-column')?.lastElementChild;
      return { foot: foot?.className, role: foot?.lastElementChild?.getAttribute('role') };
    });
    expect(last).toEqual({ foot: 'message-area', role: 'status' });
    expect(await feedAsked(page)).toBe(1);
  });

  test('the version button opens the download page once', async ({ page }) => {
    await openInStandInShell(page, '1.0.11', [feedOf('9.0.0')]);
    await notice(page).getByRole('button', { name: 'Orvanta 9.0.0' }).click();
    await expect.poll(() => page.evaluate(() => window.__standIn!.pageOpened)).toBe(1);
  });

  test('dismissing hides the notice, and a later check from the menu shows it again', async ({ page }) => {
    await openInStandInShell(page, '1.0.11', [feedOf('9.0.0'), feedOf('9.0.0'), feedOf('1.0.11')]);
    await notice(page).getByRole('button', { name: 'Dismiss update notice' }).click();
    await expect(notice(page)).toHaveCount(0);
    await checkFromTheMenu(page);
    await expect(notice(page).locator('p')).toHaveText('An update is available. Download Orvanta 9.0.0.');
    await notice(page).getByRole('button', { name: 'Dismiss update notice' }).click();
    await checkFromTheMenu(page);
    await expect(notice(page).locator('p')).toHaveText('Orvanta 1.0.11 is up to date.');
  });

  test('the running version shows nothing on start, and the up-to-date sentence from the menu', async ({ page }) => {
    await openInStandInShell(page, '1.0.11', [feedOf('1.0.11')]);
    await expect.poll(() => feedAsked(page)).toBe(1);
    await expect(notice(page)).toHaveCount(0);
    await checkFromTheMenu(page);
    await expect(notice(page).locator('p')).toHaveText('Orvanta 1.0.11 is up to date.');
  });

  const unusable: [string, FeedStep][] = [
    ['an error status', { status: 500, body: JSON.stringify({ version: '9.0.0' }) }],
    ['a missing version', { status: 200, body: '{}' }],
    ['a body that is not JSON', { status: 200, body: '<html>' }],
    ['a failed request', 'fails'],
  ];
  for (const [what, step] of unusable) {
    test(`${what} shows nothing, even after a check from the menu`, async ({ page }) => {
      await openInStandInShell(page, '1.0.11', [step]);
      await expect.poll(() => feedAsked(page)).toBe(1);
      await checkFromTheMenu(page);
      // Give a wrongly shown notice the time to render before looking.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
      await expect(notice(page)).toHaveCount(0);
      await expect(page.getByText('is up to date')).toHaveCount(0);
    });
  }

  test('a build without an update host says so when asked from the menu, and asks no feed', async ({ page }) => {
    await openInStandInShell(page, '1.0.11', [feedOf('9.0.0')], '');
    await expect.poll(() => page.evaluate(() => window.__standIn!.listening('native-menu-check-for-updates'))).toBe(true);
    await expect(notice(page)).toHaveCount(0);
    await page.evaluate(() => window.__standIn!.emit('native-menu-check-for-updates'));
    await expect(notice(page).locator('p')).toHaveText('Update checks are off in this build.');
    await notice(page).getByRole('button', { name: 'Dismiss update notice' }).click();
    await expect(notice(page)).toHaveCount(0);
    await page.evaluate(() => window.__standIn!.emit('native-menu-check-for-updates'));
    await expect(notice(page).locator('p')).toHaveText('Update checks are off in this build.');
    expect(await feedAsked(page)).toBe(0);
  });

  test('the plain page without the bridge makes no check', async ({ page }) => {
    const asked: string[] = [];
    page.on('request', (request) => asked.push(request.url()));
    await page.goto(site.url);
    await expect(page.getByLabel('Application version')).toHaveText('Running outside the Orvanta app');
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(asked.filter((url) => url.includes('/orvanta'))).toEqual([]);
    await expect(notice(page)).toHaveCount(0);
  });
});
