// What the Editor's benchmarks share: the built page served on loopback, Debian's Chromium, and the
// time from each pointer move to the end of the frame that draws it.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';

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

/** Debian's Chromium, sandboxed unless the benchmark runs as root. */
export function launchChromium() {
  return chromium.launch({ executablePath: chromiumOnPath(), headless: true, chromiumSandbox: process.getuid?.() !== 0 });
}

export function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? '').split(delimiter).filter(Boolean)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // keep looking
      }
    }
  }
  throw new Error('No Chromium on PATH');
}

// A page that is cross-origin isolated reads a clock of a few microseconds; any other page's clock is
// rounded to a tenth of a millisecond, as coarse as a whole pointer move's work.
const ISOLATED = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

/** Serves the files under `root`; `isolated` serves them cross-origin isolated. */
export function serve(root, { isolated = false } = {}) {
  const headers = isolated ? ISOLATED : {};
  const base = normalize(root + sep);
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://localhost').pathname;
    const file = normalize(join(base, path.endsWith('/') ? `${path}index.html` : path));
    if (!file.startsWith(base)) return void response.writeHead(403).end();
    let body;
    try {
      body = readFileSync(file);
    } catch {
      return void response.writeHead(404).end();
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream', ...headers }).end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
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
  let server;
  let afterClose;
  try {
    await buildPage(outDir);
    server = await serve(outDir);
    const url = `http://127.0.0.1:${server.address().port}/`;
    afterClose = await beforeOpen?.(url);
    browser = await launchChromium();
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(url);
    await page.getByRole('heading', { name: 'Box 1' }).waitFor();
    await run(page);
  } finally {
    await browser?.close();
    await afterClose?.();
    server?.close();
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
 * browser and both addresses. `beforeOpen` is as for `withEditorPage`; `isolated` as for `serve`.
 */
export async function withBothPages(run, { beforeOpen, isolated } = {}) {
  const outDir = mkdtempSync(join(tmpdir(), 'orvanta-bench-pages-'));
  let browser;
  let server;
  let afterClose;
  try {
    await buildPage(join(outDir, 'editor'));
    await buildPage(join(outDir, 'bare'), barePageRoot);
    server = await serve(outDir, { isolated });
    const origin = `http://127.0.0.1:${server.address().port}`;
    afterClose = await beforeOpen?.(`${origin}/`);
    browser = await launchChromium();
    await run({ browser, editorUrl: `${origin}/editor/`, bareUrl: `${origin}/bare/`, editorDist: join(outDir, 'editor') });
  } finally {
    await browser?.close();
    await afterClose?.();
    server?.close();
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
