// First render in Chromium: from the start of the navigation to the frame that shows the heading
// "Box 1" and the stage, and to the live page's first frame, for the built Editor against the bare
// page (the Editor's dependencies and nothing else), over interleaved pairs, each in a fresh browser
// context, with the real service answering the Editor's reads. Then the size of the Editor's bundle,
// raw and gzipped.
// Run with `npm run bench`; the service's port 8090 must be free. ORVANTA_BENCH_PAIRS sets the pairs.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { freshPage, printPairTable, withBothPages } from './support.mjs';
import { startService } from './service.mjs';

const PAIRS = Number(process.env.ORVANTA_BENCH_PAIRS ?? 7);

/**
 * Before any of the page's own scripts: the page's clock at the first frame showing "Box 1" and a
 * drawn stage (`__shown`: the first frame the Editor's build carries counts, as it is what the window
 * shows) and at the first frame of the live page, fabric's stage and all (`__live`).
 */
function watchFirstFrame() {
  const watch = (ready) =>
    new Promise((resolve) => {
      const check = () => {
        if (!ready()) return false;
        // The stage draws in a frame callback asked for when it was built; this one comes after it.
        requestAnimationFrame(() => resolve(performance.now()));
        return true;
      };
      const observer = new MutationObserver(() => check() && observer.disconnect());
      observer.observe(document, { subtree: true, childList: true });
    });
  const heading = (live) => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Box 1' && !(live && h.closest('[data-first-frame]')));
  const shown = watch(() => heading(false) && document.querySelector('svg.stage-sketch, [data-testid=stage] canvas') !== null);
  // Not before the first paint with content: a frame callback can come before anything is painted.
  const painted = new Promise((resolve) =>
    new PerformanceObserver((entries, observer) => {
      const first = entries.getEntriesByName('first-contentful-paint')[0];
      if (!first) return;
      observer.disconnect();
      resolve(first.startTime);
    }).observe({ type: 'paint', buffered: true }),
  );
  window.__shown = Promise.all([shown, painted]).then((times) => Math.max(...times));
  window.__live = watch(() => heading(true) && document.querySelector('[data-testid=stage] canvas.lower-canvas') !== null);
}

async function firstFrame(browser, url) {
  const { context, page } = await freshPage(browser);
  try {
    await page.addInitScript(watchFirstFrame);
    await page.goto(url, { waitUntil: 'commit' });
    return await page.evaluate(async () => ({ shown: await window.__shown, live: await window.__live }));
  } finally {
    await context.close();
  }
}

function bundleSizes(dist) {
  const assets = join(dist, 'assets');
  console.log('\n| Editor bundle | raw bytes | gzipped bytes |');
  console.log('|---------------|----------:|--------------:|');
  let raw = 0;
  let gzipped = 0;
  for (const name of readdirSync(assets).sort()) {
    const body = readFileSync(join(assets, name));
    const packed = gzipSync(body).length;
    raw += body.length;
    gzipped += packed;
    console.log(`| ${name.padEnd(13)} | ${String(body.length).padStart(9)} | ${String(packed).padStart(13)} |`);
  }
  console.log(`| ${'all'.padEnd(13)} | ${String(raw).padStart(9)} | ${String(gzipped).padStart(13)} |`);
}

await withBothPages(
  async ({ browser, editorUrl, bareUrl, editorDist }) => {
    // One untimed load of each warms the browser and the file cache.
    await firstFrame(browser, editorUrl);
    await firstFrame(browser, bareUrl);
    const editor = [];
    const bare = [];
    for (let pair = 0; pair < PAIRS; pair += 1) {
      // Alternate which goes first, so neither always follows the other.
      if (pair % 2) {
        bare.push(await firstFrame(browser, bareUrl));
        editor.push(await firstFrame(browser, editorUrl));
      } else {
        editor.push(await firstFrame(browser, editorUrl));
        bare.push(await firstFrame(browser, bareUrl));
      }
    }
    printPairTable('first frame shown, ms from navigation to the frame with "Box 1" and the stage', [
      { name: 'Orvanta Editor', values: editor.map((run) => run.shown) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.shown) },
    ]);
    printPairTable("live page, ms from navigation to the frame with fabric's stage", [
      { name: 'Orvanta Editor', values: editor.map((run) => run.live) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.live) },
    ]);
    bundleSizes(editorDist);
  },
  { beforeOpen: startService },
);
