// Saving and opening a show of 500 presets in Chromium, with the built page and the real service on
// loopback: the time from the menu's save to the written file, and from the menu's open to the opened
// library shown in the list. Both gather or replace every record at once, so the figures show what
// that costs the browser and the service. The Shell's dialogs come from a stand-in bridge.
// Run with `npm run --silent bench:shows`; prints p50 and p95 in milliseconds over 10 runs of each.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../tests/support/staticServer.mjs';
import { buildPage, launchChromium, percentile } from './support.mjs';
import { askService, boxRecord, startService } from './service.mjs';

const PRESETS = Number(process.env.ORVANTA_BENCH_PRESETS ?? 500);
const RUNS = Number(process.env.ORVANTA_BENCH_RUNS ?? 10);
const TARGET_MS = 1000;

const box = (id, x) => boxRecord(id, id === 0, x, 0, 400);

function library(prefix) {
  return Array.from({ length: PRESETS }, (_, i) => ({
    schemaVersion: 1,
    id: `${prefix}-${i}`,
    name: `${prefix} ${i}`,
    createdAt: '2026-03-04T05:06:07.000Z',
    updatedAt: '2026-03-04T05:06:07.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    widescreenGridSubdivisions: 16,
    squareGridSubdivisions: 16,
    squareGrid: false,
    superSource: { id: 0, boxes: [box(0, (i % 90) * 100 - 4500), box(1, 0), box(2, 0), box(3, 0)] },
  }));
}

function showText(prefix) {
  return JSON.stringify({ schemaVersion: 1, settings: { frameRateHz: 30, atemHost: '' }, presets: library(prefix) }, null, 2);
}

/** The Shell as far as shows need it: the dialogs answer at once, written files are kept. */
function standInShell(files) {
  const handlers = new Map();
  const shell = { saved: {}, savePick: null, openPick: null, files };
  window.__shell = shell;
  window.__fire = (name) => (handlers.get(name) ?? []).forEach((handler) => handler(null));
  window.__ORVANTA__ = {
    invoke: async (command, args = {}) => {
      if (command === 'get_app_version') return '1.0.11';
      if (command === 'save_show_file') shell.saved[args.path] = args.contents;
      return null;
    },
    listen: async (name, handler) => {
      handlers.set(name, [...(handlers.get(name) ?? []), handler]);
      return () => undefined;
    },
    dialog: { open: async () => shell.openPick, save: async () => shell.savePick },
    readTextFile: async (path) => shell.files[path],
    fetchUpdateFeed: async () => ({ status: 404, body: '' }),
    openUpdatePage: async () => undefined,
    updateHost: 'updates.invalid',
  };
}

function report(label, times) {
  const sorted = [...times].sort((a, b) => a - b);
  const p50 = percentile(sorted, 50);
  const p95 = percentile(sorted, 95);
  const verdict = p95 < TARGET_MS ? 'within' : 'OVER';
  console.log(`${label}: p50 ${p50.toFixed(0)} ms, p95 ${p95.toFixed(0)} ms over ${times.length} runs (${verdict} the ${TARGET_MS} ms target)`);
}

const outDir = mkdtempSync(join(tmpdir(), 'orvanta-bench-dist-'));
let browser;
let site;
let stopService;
try {
  await buildPage(outDir);
  site = await serveFolder(outDir);
  const { url } = site;
  stopService = await startService(url);
  await askService('PUT', '/presets', { presets: library('Start') });

  browser = await launchChromium();
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.addInitScript(standInShell, { '/shows/A.orvanta': showText('A'), '/shows/B.orvanta': showText('B') });
  await page.goto(url);
  await page.getByRole('heading', { name: 'Box 1' }).waitFor();
  await page
    .locator('.preset-name')
    .nth(PRESETS - 1)
    .waitFor();

  const saves = [];
  const opens = [];
  for (let run = 0; run < RUNS; run += 1) {
    const prefix = run % 2 === 0 ? 'A' : 'B';
    // Opening with nothing unsaved goes straight through: each open follows a save.
    const savePath = `/shows/saved-${run}.orvanta`;
    await page.evaluate((path) => void (window.__shell.savePick = path), savePath);
    let started = Date.now();
    await page.evaluate(() => window.__fire('native-menu-save-show'));
    await page.waitForFunction((path) => path in window.__shell.saved, savePath, { polling: 'raf' });
    saves.push(Date.now() - started);

    await page.evaluate((path) => void (window.__shell.openPick = path), `/shows/${prefix}.orvanta`);
    started = Date.now();
    await page.evaluate(() => window.__fire('native-menu-open-show'));
    await page.waitForFunction(
      ({ first, count }) => {
        const names = document.querySelectorAll('.preset-name');
        return names.length === count && names[0]?.textContent === first;
      },
      { first: `${prefix} 0`, count: PRESETS },
      { polling: 'raf' },
    );
    opens.push(Date.now() - started);
  }
  const alert = await page.getByRole('alert').count();
  if (alert > 0) throw new Error(`the page reported: ${await page.getByRole('alert').textContent()}`);
  console.log(`show of ${PRESETS} presets`);
  report('save (menu to written file)', saves);
  report('open (menu to the library shown)', opens);
} finally {
  await browser?.close();
  await site?.close();
  await stopService?.();
  rmSync(outDir, { recursive: true, force: true });
}
