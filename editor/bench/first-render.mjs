// First render in Chromium: from the start of the navigation to the frame that shows the heading
// "Box 1" and the stage, and to the live page's first frame, for the built Editor against the bare
// page (the Editor's dependencies and nothing else), over interleaved pairs, each in a fresh browser
// context, with the real service answering the Editor's reads; to the page answering two clicks, the
// first on box tab "2" from the moment the first frame is shown (box 2 named in the heading), then a
// press on box 1 on the stage (box 1 named again), and each click's time from its press to the frame
// showing its effect; and the JavaScript heap once the page has settled.
// Then the size of the Editor's bundle, raw and gzipped.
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
      if (check()) return;
      const observer = new MutationObserver(() => check() && observer.disconnect());
      observer.observe(document, { subtree: true, childList: true, characterData: true });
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
  // The page's clock at the last press the browser delivered, for the time from a click to its frame.
  window.addEventListener('pointerdown', (event) => event.isTrusted && (window.__pressed = performance.now()), true);
  // From now on, watches for the live page naming `name` in its heading: `__named(within)` answers
  // the page's clock at the frame after it, or null when that has not come within `within` ms. Set
  // before a click, so that the frame the click brings is the one seen.
  window.__watchNamed = (name) => {
    const named = watch(() => [...document.querySelectorAll('h2')].some((h) => h.textContent === name && !h.closest('[data-first-frame]')));
    window.__named = (within) => Promise.race([named, new Promise((resolve) => setTimeout(() => resolve(null), within))]);
  };
}

/** The middle of the box tab "2" and of the stage's drawing (box 1 sits in its middle), as shown now. */
function clickPlaces() {
  const middle = (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  };
  const tab = [...document.querySelectorAll('.box-tabs button')].find((b) => b.textContent === '2');
  const stage = document.querySelector('[data-testid=stage] svg.stage-sketch, [data-testid=stage] canvas.upper-canvas');
  return tab && stage ? { tab: middle(tab), stage: middle(stage) } : null;
}

/**
 * Clicks at the place `where` answers until the live page names `name`, each click given a frame or
 * two to show it; the page's clock at that frame (`at`) and its time from the press that brought it
 * (`after`).
 */
async function clickUntilNamed(page, where, name) {
  for (;;) {
    const place = await page.evaluate(clickPlaces);
    if (place) {
      await page.evaluate(([name]) => window.__watchNamed(name), [name]);
      await page.mouse.click(place[where].x, place[where].y);
      const named = await page.evaluate(async () => {
        const at = await window.__named(40);
        return at === null ? null : { at, after: at - window.__pressed };
      });
      if (named !== null) return named;
    }
  }
}

/** The JavaScript heap in use once a collection has run, in megabytes. */
async function heapInUse(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / 1e6;
}

async function firstFrame(browser, url) {
  const { context, page } = await freshPage(browser);
  try {
    await page.addInitScript(watchFirstFrame);
    await page.goto(url, { waitUntil: 'commit' });
    const shown = await page.evaluate(() => window.__shown);
    const tab = await clickUntilNamed(page, 'tab', 'Box 2');
    const stage = await clickUntilNamed(page, 'stage', 'Box 1');
    const live = await page.evaluate(() => window.__live);
    // Settled: the document has loaded and the reads of the start have been answered.
    await page.waitForLoadState('networkidle');
    return { shown, live, interactive: stage.at, tabClick: tab.after, stageClick: stage.after, heap: await heapInUse(page) };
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
    printPairTable('interactive, ms from navigation to the frame answering a click on tab "2" and a press on box 1', [
      { name: 'Orvanta Editor', values: editor.map((run) => run.interactive) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.interactive) },
    ]);
    // The first click may land on the first frame, whose press is answered once the live page is there.
    printPairTable('the click on tab "2", ms from its press to the frame that shows its effect', [
      { name: 'Orvanta Editor', values: editor.map((run) => run.tabClick) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.tabClick) },
    ]);
    printPairTable('the press on box 1, ms from it to the frame that shows its effect', [
      { name: 'Orvanta Editor', values: editor.map((run) => run.stageClick) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.stageClick) },
    ]);
    printPairTable('JavaScript heap in use after load, MB', [
      { name: 'Orvanta Editor', values: editor.map((run) => run.heap) },
      { name: 'bare page (React and fabric)', values: bare.map((run) => run.heap) },
    ]);
    bundleSizes(editorDist);
  },
  { beforeOpen: startService },
);
