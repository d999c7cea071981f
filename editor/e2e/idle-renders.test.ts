import { test, expect } from '@playwright/test';
import { openEditor, servePageAndServiceForFile } from './frame-stage-helpers';
import { presetRecord, presetRows, seedPresets } from './presets-helpers';

// The window open and idle against the real service: the status poll reads twice a second, and the
// Companion status and the switcher's state with it, but while nothing they say changes no view of
// the page is rendered again. React reports each commit to the developer tools' hook when one is
// there, in the shipped build too; the page gets a hook that counts them.

const served = servePageAndServiceForFile();

test('the status poll renders nothing while what it reads does not change', async ({ page, request }) => {
  await seedPresets(
    request,
    Array.from({ length: 50 }, (_, i) => presetRecord(`idle-${i}`, `Idle ${i}`, i * 10)),
  );
  await page.addInitScript(() => {
    const w = window as unknown as { __commits: number; __REACT_DEVTOOLS_GLOBAL_HOOK__: unknown };
    w.__commits = 0;
    w.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      supportsFiber: true,
      inject: () => 1,
      onCommitFiberRoot: () => void (w.__commits += 1),
      onCommitFiberUnmount: () => undefined,
      onPostCommitFiberRoot: () => undefined,
      checkDCE: () => undefined,
    };
  });
  let polls = 0;
  page.on('response', (response) => {
    if (new URL(response.url()).pathname.endsWith('/api/v1/status')) polls += 1;
  });
  const commits = () => page.evaluate(() => (window as unknown as { __commits: number }).__commits);

  await openEditor(page, served.site);
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', '50');
  await expect(page.getByRole('status').filter({ hasText: /^Connected/ })).toBeVisible();
  // The hook is the one React found: the load itself was counted.
  expect(await commits()).toBeGreaterThan(0);

  // Past what the load set going (the reads after connecting, the first selection report).
  const settledAt = polls;
  await expect.poll(() => polls, { timeout: 10_000 }).toBeGreaterThanOrEqual(settledAt + 2);
  const before = await commits();
  const from = polls;
  await expect.poll(() => polls, { timeout: 10_000 }).toBeGreaterThanOrEqual(from + 6);
  expect(await commits()).toBe(before);

  // And the count does move when the page has something new to show.
  await page.getByRole('button', { name: '2', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Box 2' })).toBeVisible();
  expect(await commits()).toBeGreaterThan(before);
});
