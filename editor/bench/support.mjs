// What the Editor's benchmarks share: the built page served on loopback, the Chromium on PATH, and the
// time from each pointer move to the end of the frame that draws it.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { browserLaunchOptions } from '../tests/support/browser.mjs';
import { serveFolder } from '../tests/support/staticServer.mjs';

export const MOVES = Number(process.env.ORVANTA_BENCH_MOVES ?? 400);
export const editorRoot = join(dirname(fileURLToPath(import.meta.url)), '..');
/** The baseline page: the Editor's dependencies and nothing else (see bare-page/main.js). */
export const barePageRoot = join(editorRoot, 'bench', 'bare-page');

/** Builds the page under `root` (the Editor's by default) into `outDir` with the Editor's own settings. */
export function buildPage(outDir, root = editorRoot) {
  return build({
    root,
    configFile: join(editorRoot, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  });
}

/** The Chromium on PATH, sandboxed unless the benchmark runs as root. */
export function launchChromium() {
  return chromium.launch({ ...browserLaunchOptions(), headless: true });
}

export function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

/**
 * Builds the page, opens it in Chromium with box 1 selected, and hands the page to `run`.
 * `beforeOpen` gets the page's address before the page opens, for a service that must allow its
 * origin; what it answers is called when the page has closed.
 */
export async function withEditorPage(run, { beforeOpen } = {}) {
  const outDir = mkdtempSync(join(tmpdir(), 'orvanta-bench-dist-'));
  let browser;
  let site;
  let afterClose;
  try {
    await buildPage(outDir);
    site = await serveFolder(outDir);
    const { url } = site;
    afterClose = await beforeOpen?.(url);
    browser = await launchChromium();
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(url);
    await page.getByRole('heading', { name: 'Box 1' }).waitFor();
    await run(page);
  } finally {
    await browser?.close();
    await afterClose?.();
    await site?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

/**
 * Each move's time runs from the pointer event to a frame callback queued after the page's own.
 * Asked again in the same page, it starts a new series.
 */
export async function timeFrames(page) {
  await page.evaluate(() => {
    const w = window;
    w.__frameTimes = [];
    if (w.__framesTimed) return;
    w.__framesTimed = true;
    let start = 0;
    window.addEventListener('pointermove', () => void (start = performance.now()), true);
    window.addEventListener('pointermove', () => {
      const t0 = start;
      requestAnimationFrame(() => w.__frameTimes.push(performance.now() - t0));
    });
  });
}

/**
 * Box 1, centred on 480, 270 of the 960 × 540 stage, dragged round in circles in MOVES pointer moves,
 * each move's frame timed as `timeFrames` does.
 */
export async function dragBoxRoundTheStage(page) {
  const surface = page.getByTestId('stage').locator('canvas.upper-canvas');
  await surface.waitFor();
  await surface.scrollIntoViewIfNeeded();
  const box = await surface.boundingBox();
  const scale = box.width / 960;
  await timeFrames(page);
  const cx = box.x + 480 * scale;
  const cy = box.y + 270 * scale;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 0; i < MOVES; i += 1) {
    const angle = (i / MOVES) * Math.PI * 4;
    await page.mouse.move(cx + Math.cos(angle) * 200 * scale, cy + Math.sin(angle) * 120 * scale);
  }
  await page.mouse.up();
}

/** The frame times gathered since `timeFrames`, once the last frame has been drawn. */
export async function frameTimes(page) {
  await page.waitForTimeout(100);
  return page.evaluate(() => window.__frameTimes);
}

/**
 * Prints the frame times gathered since `timeFrames`, after the last frame has been drawn; `describe`
 * reads the page only then, once the release has reached the fields.
 */
export async function reportFrames(page, describe) {
  await page.waitForTimeout(100);
  const heading = await describe();
  const times = (await page.evaluate(() => window.__frameTimes)).sort((a, b) => a - b);
  console.log(`${heading}: ${times.length} pointer moves`);
  console.log(`frame time p50 ${percentile(times, 50).toFixed(2)} ms, p95 ${percentile(times, 95).toFixed(2)} ms`);
}

/**
 * Builds the Editor and the bare page side by side, serves both from one origin and hands `run` the
 * browser and both addresses. `beforeOpen` is as for `withEditorPage`; `isolated` as for `serveFolder`.
 */
export async function withBothPages(run, { beforeOpen, isolated } = {}) {
  const outDir = mkdtempSync(join(tmpdir(), 'orvanta-bench-pages-'));
  let browser;
  let site;
  let afterClose;
  try {
    await buildPage(join(outDir, 'editor'));
    await buildPage(join(outDir, 'bare'), barePageRoot);
    site = await serveFolder(outDir, { isolated });
    afterClose = await beforeOpen?.(site.url);
    browser = await launchChromium();
    await run({ browser, editorUrl: `${site.url}editor/`, bareUrl: `${site.url}bare/`, editorDist: join(outDir, 'editor') });
  } finally {
    await browser?.close();
    await afterClose?.();
    await site?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

/** A fresh context (no cache, no storage) with the benchmarks' window size. */
export async function freshPage(browser) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  return { context, page: await context.newPage() };
}

export function minAndMedian(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return { min: sorted[0], median: n % 2 ? sorted[n >> 1] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2 };
}

/** One table: each row's min and median over the pairs, and the first row's over the second's. */
export function printPairTable(title, [ours, theirs]) {
  const a = minAndMedian(ours.values);
  const b = minAndMedian(theirs.values);
  const width = Math.max(ours.name.length, theirs.name.length, 'ratio'.length);
  const row = (name, min, median, digits) =>
    console.log(`| ${name.padEnd(width)} | ${min.toFixed(digits).padStart(8)} | ${median.toFixed(digits).padStart(8)} |`);
  console.log(`\n${title}, ${ours.values.length} pairs`);
  console.log(`| ${''.padEnd(width)} |      min |   median |`);
  console.log(`|${'-'.repeat(width + 2)}|---------:|---------:|`);
  row(ours.name, a.min, a.median, 2);
  row(theirs.name, b.min, b.median, 2);
  row('ratio', a.min / b.min, a.median / b.median, 2);
}
