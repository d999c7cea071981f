import { test, expect, type Page } from '@playwright/test';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDaemon, type RunningDaemon } from '../tests/support/daemon';
import { motionBox } from '../tests/support/motionFixture.mjs';
import { openEditor, startServiceFor } from './frame-stage-helpers';
import { boxRecord, presetNames, presetRows, seedPresets } from './presets-helpers';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import {
  closePrompt,
  commandsAsked,
  fire,
  installStandInShell,
  promptButton,
  seedSettings,
  serviceHolds,
  serviceRecords,
  showText,
  type ShellSetup,
} from './shows-helpers';

// A library past the service's old body limit, saved as a show and opened again; a refused open that
// leaves such a library as it was; and a start of the service that sets one unreadable preset aside,
// with the built page and the real service behind the stand-in Shell.

const SAVED = '/shows/Season.orvanta';
const BAD_ADDRESS = '/shows/Bad address.orvanta';
const SETTINGS = { frameRateHz: 30, atemHost: '' };

let site: StaticSite;
let daemon: RunningDaemon;

test.beforeAll(async () => {
  site = await serveBuiltPage();
  daemon = await startServiceFor(site);
});

test.afterAll(async () => {
  await daemon?.stop();
  await site?.close();
});

/** A preset as the Editor stores one: four boxes in use, each moving in from and out to the side. */
function ordinaryRecord(i: number) {
  const boxes = [0, 1, 2, 3].map((b) => ({
    ...boxRecord(b, true, -800 + 533 * b, 400 + 50 * b, 1 + ((i + b) % 8)),
    y: 300 - 200 * b,
    cropTop: 120 * b,
    cropBottom: 60,
    cropLeft: 240,
  }));
  return {
    schemaVersion: 1,
    id: `3f2b8c1e-7d4a-4b6e-9c2f-${100000000000 + i}`,
    name: `Layout 14:03:${i % 60} interview ${i}`,
    createdAt: '2025-03-14T09:26:53.589Z',
    updatedAt: '2025-03-14T09:31:12.004Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    widescreenGridSubdivisions: 16,
    squareGridSubdivisions: 12,
    squareGrid: false,
    superSource: { id: 0, boxes },
    motion: {
      masterDurationMs: 1200,
      boxes: boxes.map((live, b) => ({
        ...motionBox(live, { delayMs: 100 * b, durationMs: 800 + (i % 400) }),
        entry: { ...live, x: -4800 },
        exit: { ...live, x: 4800 },
      })),
    },
  };
}

const library = (count: number, from = 0) => Array.from({ length: count }, (_, i) => ordinaryRecord(from + i));

/** The show the stand-in Shell wrote to `path` ("" before), read alone: the whole shell is large here. */
function savedShow(page: Page, path: string): Promise<string> {
  return page.evaluate((at) => (window as unknown as { __shell: { saved: Record<string, string> } }).__shell.saved[at] ?? '', path);
}

async function openInShell(page: Page, setup: ShellSetup = {}): Promise<void> {
  await installStandInShell(page, setup);
  await openEditor(page, site);
  await expect.poll(() => commandsAsked(page)).toContain('get_most_recent_file');
}

test('a library past the old 8 MB body limit saved as a show opens again, and a show refused for its settings leaves it as it was', async ({
  page,
  request,
}) => {
  test.setTimeout(180_000);
  // The page's own pace with thousands of rows is measured elsewhere; the service's process tests
  // hold 5000 ordinary presets. Here a thousand presets with long notes pass the old limit.
  const large = library(1000).map((record, i) => ({ ...record, notes: `Cue ${i}: ${'n'.repeat(6000)}` }));
  // Past the service's old body limit of 8 MB, so putting such a library back once failed.
  expect(Buffer.byteLength(JSON.stringify({ presets: large }))).toBeGreaterThan(8 * 1024 * 1024);
  await seedPresets(request, large);
  await seedSettings(request, SETTINGS);

  await openInShell(page, { savePick: SAVED });
  // The list draws only the rows in view; each says how long the whole library is.
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', String(large.length), { timeout: 60_000 });
  await fire(page, 'native-menu-save-show');
  await expect.poll(() => savedShow(page, SAVED).then((text) => text.length), { timeout: 120_000 }).toBeGreaterThan(0);
  const saved = await savedShow(page, SAVED);
  expect(JSON.parse(saved).presets).toEqual(large);

  // Another library in the service, then the saved show opened from the recent list.
  await seedPresets(request, library(2, 9000));
  await openInShell(page, { recent: [SAVED], files: { [SAVED]: saved } });
  await expect(closePrompt(page)).toBeVisible();
  await promptButton(page, "Don't Save").click();
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', String(large.length), { timeout: 120_000 });
  expect(await serviceRecords(request)).toEqual(large);

  // A show whose address the service refuses: nothing of the large library is lost.
  const before = await serviceHolds(request);
  const settingsBefore = before.settings;
  await page.evaluate(
    ([path, text]) => Object.assign((window as unknown as { __shell: { files: Record<string, string> } }).__shell.files, { [path as string]: text }),
    [BAD_ADDRESS, showText({ frameRateHz: 50, atemHost: 'gala' }, library(3, 7000))] as const,
  );
  await page.evaluate((path) => Object.assign((window as unknown as { __shell: object }).__shell, { openPick: path }), BAD_ADDRESS);
  await fire(page, 'native-menu-open-show');
  await expect(page.getByRole('alert').locator('.error-text')).toHaveText(
    /^The ATEM address "gala" is not an IPv4 address such as 192\.168\.10\.240\.$/,
    {
      timeout: 60_000,
    },
  );
  expect(await serviceRecords(request)).toEqual(large);
  expect((await serviceHolds(request)).settings).toEqual(settingsBefore);
  await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', String(large.length));
});

test('a preset the service cannot read at its start is set aside alone, and the banner says how many and where', async ({ page }) => {
  const presets: Record<string, unknown>[] = library(3, 100);
  delete presets[1]!.superSource;
  // A service started on a presets folder that already holds the file.
  const folder = await mkdtemp(join(tmpdir(), 'orvanta-set-aside-'));
  await writeFile(join(folder, 'presets.json'), JSON.stringify({ schemaVersion: 1, presets }, null, 2));
  await daemon.stop();
  daemon = await startDaemon({ env: { ORVANTA_ALLOWED_ORIGINS: site.url.replace(/\/$/, ''), ORVANTA_DATA_DIR: folder } });
  try {
    await openInShell(page);
    await expect(presetNames(page)).toHaveText([presets[0]!.name as string, presets[2]!.name as string]);
    await expect(page.getByRole('alert').locator('.error-text')).toHaveText(
      /^1 preset could not be read and was set aside in .*presets\.json\.unreadable-[^;]+; the rest of the library loaded\.$/,
    );
    const told = (await page.getByRole('alert').locator('.error-text').textContent())!;
    const aside = (await readdir(folder)).filter((name) => name.startsWith('presets.json.unreadable-'));
    expect(aside).toHaveLength(1);
    expect(told).toContain(join(folder, aside[0]!));
    expect(JSON.parse(await readFile(join(folder, aside[0]!), 'utf8')).presets).toEqual([presets[1]]);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
