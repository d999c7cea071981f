import { test, expect, type Page } from '@playwright/test';
import { startDaemon, waitUntilPortIsFree, type RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';

// The service client inside the real Chromium, against the real service on the Editor's fixed
// address: cross-origin requests, the browser's own failure for an unreachable service, and local
// storage that outlives a reload.

type ClientGlobal = typeof import('../src/client');
declare global {
  interface Window {
    OrvantaClient: ClientGlobal;
  }
}

let site: StaticSite;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterAll(async () => {
  await site.close();
});

async function openWithClient(page: Page): Promise<void> {
  await page.goto(site.url);
  const path = process.env.ORVANTA_EDITOR_CLIENT_SCRIPT;
  if (!path) throw new Error('ORVANTA_EDITOR_CLIENT_SCRIPT is not set: the global setup did not bundle the client');
  await page.addScriptTag({ path });
}

const layout = {
  id: 0,
  boxes: [{ id: 0, enabled: true, source: 1, x: 0, y: 0, size: 400, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 }],
};

test.describe('with nothing listening on the service port', () => {
  test.beforeEach(async () => {
    await waitUntilPortIsFree(8090);
  });

  test('falls back to the offline store, which survives a reload', async ({ page }) => {
    await openWithClient(page);
    const status = await page.evaluate(() => window.OrvantaClient.getServiceStatus());
    expect(status).toMatchObject({ ok: true, value: { mode: 'mock', connection: 'disconnected' } });

    const created = await page.evaluate((superSource) => window.OrvantaClient.createPreset({ name: ' Offline one ', superSource }), layout);
    expect(created).toMatchObject({ ok: true, value: { name: 'Offline one', source: { productIdentifier: 'Offline editor' } } });

    await openWithClient(page);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('orvanta.offline-presets') ?? 'null'));
    expect(stored.map((r: { name: string }) => r.name)).toEqual(['Offline one']);
    const listed = await page.evaluate(() => window.OrvantaClient.listPresets());
    expect(listed).toMatchObject({ ok: true, value: [{ name: 'Offline one' }] });

    const recall = await page.evaluate((superSource) => window.OrvantaClient.recallPreset({ presetId: null, superSource }), layout);
    expect(recall.ok).toBe(false);
  });
});

test.describe('with the real service', () => {
  let daemon: RunningDaemon | undefined;

  test.afterEach(async () => {
    await daemon?.stop();
    daemon = undefined;
  });

  test('answers the page across origins, writes included', async ({ page }) => {
    daemon = await startDaemon({ env: { ORVANTA_ALLOWED_ORIGINS: site.url.replace(/\/$/, '') } });
    await openWithClient(page);
    const results = await page.evaluate(async (superSource) => {
      const client = window.OrvantaClient;
      const created = await client.createPreset({ name: 'Online', superSource });
      const settings = await client.putServiceSettings({ frameRateHz: 25 });
      const listed = await client.listPresets();
      const selection = await client.reportEditorSelection(created.ok ? created.value.id : null);
      const removed = await client.deletePreset(created.ok ? created.value.id : '');
      return { created, settings, listed, selection, removed, offline: localStorage.getItem('orvanta.offline-presets') };
    }, layout);
    expect(results.created).toMatchObject({ ok: true, value: { name: 'Online', source: { mode: 'mock' } } });
    expect(results.settings).toMatchObject({ ok: true, value: { frameRateHz: 25 } });
    expect(results.listed).toMatchObject({ ok: true, value: [{ name: 'Online' }] });
    expect(results.selection).toEqual({ ok: true });
    expect(results.removed).toEqual({ ok: true });
    expect(results.offline).toBeNull();
  });

  test('counts a request the service\u2019s origin check blocks as unreachable', async ({ page }) => {
    daemon = await startDaemon({ env: { ORVANTA_ALLOWED_ORIGINS: 'orvanta://app' } });
    await openWithClient(page);
    const status = await page.evaluate(() => window.OrvantaClient.getServiceStatus());
    expect(status).toMatchObject({ ok: true, value: { connection: 'disconnected' } });
  });
});
