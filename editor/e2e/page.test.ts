import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from '@playwright/test';
import { builtPageFolder, serveBuiltPage, type StaticSite } from './support/built-page';

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterAll(async () => {
  await site.close();
});

test.describe('the built page', () => {
  test('runs outside the Shell with its title and without script errors', async ({ page }) => {
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url);
    await expect(page).toHaveTitle('Orvanta - Milestone 0');
    await expect(page.getByRole('heading', { name: 'Orvanta' })).toBeVisible();
    await expect(page.getByLabel('Application version')).toHaveText('Running outside the Orvanta app');
    expect(await page.evaluate(() => '__ORVANTA__' in window)).toBe(false);
    expect(errors).toEqual([]);
  });

  test('inside the Shell asks the bridge for the version', async ({ page }) => {
    await page.addInitScript(() => {
      const calls: string[] = [];
      (window as unknown as { __calls: string[] }).__calls = calls;
      (window as unknown as { __ORVANTA__: unknown }).__ORVANTA__ = {
        invoke: (command: string) => {
          calls.push(command);
          return command === 'get_app_version' ? Promise.resolve('1.0.11') : Promise.reject('unknown command');
        },
        listen: () => Promise.resolve(() => undefined),
      };
    });
    await page.goto(site.url);
    await expect(page.getByLabel('Application version')).toHaveText('Version 1.0.11');
    expect(await page.evaluate(() => (window as unknown as { __calls: string[] }).__calls)).toContain('get_app_version');
  });

  test('uses only relative asset paths with fixed names', async ({ request }) => {
    const html = await (await request.get(site.url)).text();
    expect(html).toContain('src="./assets/index.js"');
    // The styles are written into the page, so its first frame is painted without a request.
    expect(html).not.toContain('rel="stylesheet"');
    expect(html).toMatch(/<style>[^<]*\.stage-holder\{/);
    expect((await request.get(`${site.url}assets/index.js`)).ok()).toBe(true);
  });

  test('brings its styles in itself: they apply in a plain browser, and no style sheet is shipped beside it', async ({ page }) => {
    // Of the page's own files: no service answers here.
    const failed: string[] = [];
    const own = (url: string) => url.startsWith(site.url);
    page.on('requestfailed', (request) => {
      if (own(request.url())) failed.push(request.url());
    });
    page.on('response', (response) => {
      if (own(response.url()) && !response.ok()) failed.push(response.url());
    });
    await page.goto(site.url);
    await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
    const styled = await page.evaluate(() => ({
      background: getComputedStyle(document.documentElement).backgroundColor,
      margin: getComputedStyle(document.body).margin,
      app: getComputedStyle(document.querySelector('.app')!).display,
    }));
    expect(styled).toEqual({ background: 'rgb(6, 11, 16)', margin: '0px', app: 'flex' });
    expect(readdirSync(join(builtPageFolder(), 'assets')).filter((name) => name.endsWith('.css'))).toEqual([]);
    expect(failed).toEqual([]);
  });
});
