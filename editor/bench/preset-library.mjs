// A library of thousands of presets in the real service must feel like an empty one. Prints min and
// median over the runs of:
// - interactive: navigation until the list shows the whole library and a click on box tab "2", made
//   then, has shown Box 2, at 10, 500 and 5000 presets, and the 5000 / 10 ratio (target ≤ 1.1); the
//   time until the library is listed, with its ratio; and the longest task until the click is
//   answered (a click in it waits for its end);
// - one character typed into the filter until the list says how many rows remain, at each size
//   (target: within one frame, 16 ms);
// - frame intervals while the 5000-preset list scrolls from top to bottom (the display's rate);
// - a click on a row until the box editor shows its layout;
// - the page's CPU per second while it sits idle on a 500-preset library (target < 1 ms/s), and the
//   React commits in that time (a poll that changes nothing must render nothing);
// - the stage drag and a number field drag with 500 presets against the same drags with none, taken
//   in turns, as ratios: a list that redraws on every change of the store shows there.
// Run with `npm run --silent bench:presets`; the service's port 8090 must be free.
import { MOVES, dragBoxRoundTheStage, frameTimes, minAndMedian, percentile, timeFrames, withEditorPage } from './support.mjs';
import { askService, boxRecord, startService } from './service.mjs';

const RUNS = Number(process.env.ORVANTA_BENCH_RUNS ?? 7);
const SIZES = [10, 500, 5000];
const DRAG_COUNT = 500;
const IDLE_COUNT = 500;
const IDLE_SECONDS = Number(process.env.ORVANTA_BENCH_IDLE_SECONDS ?? 5);
const DRAG_TURNS = Number(process.env.ORVANTA_BENCH_DRAG_TURNS ?? 3);
const FILTER_CHARACTERS = ['w', 'q', '7', 'g', '1', 'p', 'i', '3', 'h', 's'];

const WORDS = ['Wide', 'Tight', 'Panel', 'Interview', 'Split', 'Quad', 'Guest', 'Host'];

const table = [];

/** Keeps a line of the closing table: min and median of `values`. */
function record(label, values, unit = 'ms') {
  const { min, median } = minAndMedian(values);
  table.push({ label, min, median, unit, n: values.length });
  return { min, median };
}

function printTable() {
  const width = Math.max(...table.map((row) => row.label.length));
  console.log(`\n| ${'preset library'.padEnd(width)} |      min |   median | unit | runs |`);
  console.log(`|${'-'.repeat(width + 2)}|---------:|---------:|------|-----:|`);
  for (const { label, min, median, unit, n } of table) {
    console.log(
      `| ${label.padEnd(width)} | ${min.toFixed(2).padStart(8)} | ${median.toFixed(2).padStart(8)} | ${unit.padEnd(4)} | ${String(n).padStart(4)} |`,
    );
  }
}

/** Preset i: four boxes, box 1 at an x of its own so that a load can be seen in the box editor. */
function preset(i) {
  const x = -2000 + (i % 500) * 7;
  return {
    schemaVersion: 1,
    id: `bench-${i}`,
    name: `${WORDS[i % WORDS.length]} ${i}`,
    createdAt: '2026-03-04T05:06:07.000Z',
    updatedAt: '2026-03-04T05:06:07.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    widescreenGridSubdivisions: 8,
    squareGridSubdivisions: 6,
    squareGrid: false,
    superSource: {
      id: 0,
      boxes: [
        boxRecord(0, true, x, 0, 500),
        boxRecord(1, i % 2 === 0, 800, 400, 300),
        boxRecord(2, i % 3 === 0, -800, -400, 300),
        boxRecord(3, false, 0, 0, 250),
      ],
    },
  };
}

const library = (count) => Array.from({ length: count }, (_, i) => preset(i));

async function seed(presets) {
  await askService('PUT', '/presets', { presets });
}

/**
 * In the page, before its scripts: `__shownRows()` says how many rows the list holds, whether they
 * are all in the document or only those in view (each row then tells the size of the whole set), and
 * a hook where React reports its commits counts them in `__commits`.
 */
function watchPage() {
  window.__shownRows = () => {
    const row = document.querySelector('.preset-row');
    if (row === null) return 0;
    const size = row.getAttribute('aria-setsize');
    return size === null ? document.querySelectorAll('.preset-row').length : Number(size);
  };
  // The page's tasks of 50 ms and more: a click that comes during one waits for its end.
  window.__longTasks = [];
  new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({
    type: 'longtask',
    buffered: true,
  });
  window.__commits = 0;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject(renderer) {
      this.renderers.set(this.renderers.size + 1, renderer);
      return this.renderers.size;
    },
    onCommitFiberRoot() {
      window.__commits += 1;
    },
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    checkDCE() {},
  };
}

/**
 * From navigation: until the list shows `rows` rows (`listed`), and until a click on box tab "2",
 * made then, has drawn Box 2 (`answered`: the page answers with the library in place, after whatever
 * work the rows set going); and the longest task of the page until then.
 */
async function interactive(page, url, rows) {
  await page.goto(url, { waitUntil: 'commit' });
  const times = await page.waitForFunction(
    (n) => {
      const w = window;
      if (w.__listedAt === undefined) {
        const tab = [...document.querySelectorAll('.box-tabs button')].find(
          (button) => button.textContent === '2' && !button.closest('[data-first-frame]'),
        );
        if (w.__shownRows() !== n || document.querySelector('.preset-rows, .preset-library-empty') === null || tab === undefined) return false;
        w.__listedAt = performance.now();
        tab.click();
        const check = () => {
          if ([...document.querySelectorAll('h2')].some((h) => h.textContent === 'Box 2'))
            requestAnimationFrame(() => (w.__answeredAt = performance.now()));
          else requestAnimationFrame(check);
        };
        check();
      }
      return w.__answeredAt === undefined ? false : { answered: w.__answeredAt, listed: w.__listedAt, longest: Math.max(0, ...w.__longTasks) };
    },
    rows,
    { polling: 'raf', timeout: 60_000 },
  );
  return times.jsonValue();
}

/** Opens the page and waits until the list shows `rows` rows and the box editor is there. */
async function openWithRows(page, url, rows) {
  await page.goto(url);
  await page.waitForFunction((n) => window.__shownRows() === n && document.querySelector('[aria-label="X value"]'), rows, {
    polling: 'raf',
    timeout: 60_000,
  });
}

/** Frame intervals while the list's scrolling container moves from the top to the bottom. */
function scrollFrames(page) {
  return page.evaluate(async () => {
    const list = document.querySelector('.preset-rows');
    let scroller = list;
    while (scroller && !(scroller.scrollHeight > scroller.clientHeight && /auto|scroll/.test(getComputedStyle(scroller).overflowY))) {
      scroller = scroller.parentElement;
    }
    scroller ??= document.scrollingElement;
    scroller.scrollTop = 0;
    const frames = [];
    await new Promise((done) => {
      let last = performance.now();
      const step = () => {
        const now = performance.now();
        frames.push(now - last);
        last = now;
        const before = scroller.scrollTop;
        scroller.scrollTop += 120;
        if (scroller.scrollTop === before) done();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    scroller.scrollTop = 0;
    return frames.slice(1);
  });
}

/** A click on a row's name until the box editor shows the preset's box 1, and the frame after; the row is scrolled to first. */
function loadTimes(page, indices, count) {
  return page.evaluate(
    async ({ rows, count }) => {
      const xField = document.querySelector('[aria-label="X value"]');
      const list = document.querySelector('.preset-rows');
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const times = [];
      for (const { id, index, x } of rows) {
        const selector = `.preset-row[data-preset-id="${id}"] .preset-name-area`;
        list.scrollTop = (index / count) * list.scrollHeight - list.clientHeight / 2;
        while (document.querySelector(selector) === null) await frame();
        await frame();
        const area = document.querySelector(selector);
        const t0 = performance.now();
        area.click();
        await new Promise((done) => {
          const check = () => (xField.value === String(x) ? requestAnimationFrame(() => done()) : requestAnimationFrame(check));
          check();
        });
        times.push(performance.now() - t0);
      }
      return times;
    },
    { rows: indices.map((i) => ({ id: `bench-${i}`, index: i, x: -2000 + (i % 500) * 7 })), count },
  );
}

/** One character typed into the empty filter until the list says how many rows remain, in the frame that shows it. */
async function filterTimes(page, count) {
  const names = library(count).map((entry) => entry.name.toLowerCase());
  const filter = page.getByRole('searchbox', { name: 'Filter presets' });
  const times = [];
  for (const character of FILTER_CHARACTERS) {
    await filter.press('Escape');
    await page.waitForFunction((n) => window.__shownRows() === n, count);
    const expected = names.filter((name) => name.includes(character)).length;
    await filter.focus();
    await page.evaluate(() => {
      const field = document.querySelector('[aria-label="Filter presets"]');
      field.addEventListener('keydown', () => (window.__typedAt = performance.now()), { once: true, capture: true });
    });
    await page.keyboard.type(character);
    const took = await page.waitForFunction((n) => (window.__shownRows() === n ? performance.now() - window.__typedAt : false), expected, {
      polling: 'raf',
    });
    times.push(await took.jsonValue());
  }
  await filter.press('Escape');
  return times;
}

/**
 * The page's CPU time per second of wall time over `seconds` of idling: all its tasks (the browser's
 * work for each request of the poll among them) and its script alone; and React's commits meanwhile.
 */
async function idleCost(page, seconds) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const times = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const value = (name) => metrics.find((metric) => metric.name === name).value;
    return { task: value('TaskDuration'), script: value('ScriptDuration') };
  };
  const commitsBefore = await page.evaluate(() => window.__commits);
  const before = await times();
  const wallBefore = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const after = await times();
  const wall = (Date.now() - wallBefore) / 1000;
  const commits = (await page.evaluate(() => window.__commits)) - commitsBefore;
  await session.detach();
  return { msPerSecond: ((after.task - before.task) * 1000) / wall, scriptMsPerSecond: ((after.script - before.script) * 1000) / wall, commits };
}

/** Box 1 dragged round in circles on the stage: the time from each pointer move to its frame. */
async function dragOnStage(page) {
  await dragBoxRoundTheStage(page);
  return frameTimes(page);
}

/**
 * The pointer dragged up and down on the X value field, which changes box 1 and the editor's store
 * on every move (a stage drag changes the store only at its end): the time from each move to its frame.
 */
async function dragField(page) {
  const field = page.getByRole('spinbutton', { name: 'X value', exact: true });
  await field.scrollIntoViewIfNeeded();
  const box = await field.boundingBox();
  await timeFrames(page);
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 0; i < MOVES; i += 1) await page.mouse.move(x, y - Math.sin((i / MOVES) * Math.PI * 4) * 150);
  await page.mouse.up();
  return frameTimes(page);
}

const p50 = (values) =>
  percentile(
    [...values].sort((a, b) => a - b),
    50,
  );
const p95 = (values) =>
  percentile(
    [...values].sort((a, b) => a - b),
    95,
  );

await withEditorPage(
  async (page) => {
    const url = page.url();
    await page.addInitScript(watchPage);
    console.log(`preset library: ${RUNS} runs`);

    // Interactive, at each size in turn within a run, so that a busy machine weighs on all alike.
    const loads = Object.fromEntries(SIZES.map((size) => [size, []]));
    await interactive(page, url, 0);
    for (let run = 0; run < RUNS; run += 1) {
      for (const size of SIZES) {
        await seed(library(size));
        loads[size].push(await interactive(page, url, size));
      }
    }
    for (const what of ['answered', 'listed']) {
      const label = what === 'answered' ? 'interactive (listed, then a box tab click answered)' : 'library listed';
      for (const size of SIZES)
        record(
          `${label}, ${size} presets`,
          loads[size].map((run) => run[what]),
        );
      const ratios = loads[5000].map((run, i) => run[what] / loads[10][i][what]);
      record(`${label} ratio 5000 / 10 presets${what === 'answered' ? ' (target ≤ 1.1)' : ''}`, ratios, '×');
    }
    for (const size of SIZES)
      record(
        `longest task until answered, ${size} presets`,
        loads[size].map((run) => run.longest),
      );

    for (const size of SIZES) {
      await seed(library(size));
      await openWithRows(page, url, size);
      const typed = [];
      for (let run = 0; run < RUNS; run += 1) typed.push(p50(await filterTimes(page, size)));
      record(`filter keystroke p50, ${size} presets (target ≤ 16)`, typed);
    }

    // The 5000-preset library is the one in place now.
    const frames50 = [];
    const frames95 = [];
    for (let run = 0; run < RUNS; run += 1) {
      const frames = await scrollFrames(page);
      frames50.push(p50(frames));
      frames95.push(p95(frames));
    }
    record('scrolling 5000 presets, frame interval p50', frames50);
    record('scrolling 5000 presets, frame interval p95', frames95);
    const picks = Array.from({ length: RUNS * 3 }, (_, k) => (k * 1637 + 11) % 5000);
    record('a click on a row until the stage shows it, 5000 presets', await loadTimes(page, picks, 5000));

    await seed(library(IDLE_COUNT));
    const idle = [];
    for (let run = 0; run < RUNS; run += 1) {
      await openWithRows(page, url, IDLE_COUNT);
      // What the load set going (the first reads, the fonts, the thumbnails) is over before the count.
      await page.waitForTimeout(1500);
      idle.push(await idleCost(page, IDLE_SECONDS));
    }
    record(
      `idle CPU, ${IDLE_COUNT} presets (target < 1)`,
      idle.map((run) => run.msPerSecond),
      'ms/s',
    );
    record(
      `idle CPU in script, ${IDLE_COUNT} presets`,
      idle.map((run) => run.scriptMsPerSecond),
      'ms/s',
    );
    record(
      `idle React commits per ${IDLE_SECONDS} s, ${IDLE_COUNT} presets`,
      idle.map((run) => run.commits),
      '',
    );

    // The same drags with an empty library and with the full one, in turns.
    const drags = { stage: { empty: [], full: [] }, field: { empty: [], full: [] } };
    for (let turn = 0; turn < DRAG_TURNS; turn += 1) {
      for (const [which, presets] of [
        ['empty', []],
        ['full', library(DRAG_COUNT)],
      ]) {
        await seed(presets);
        await openWithRows(page, url, presets.length);
        drags.stage[which].push(p50(await dragOnStage(page)));
        drags.field[which].push(p50(await dragField(page)));
      }
    }
    for (const [what, times] of Object.entries(drags)) {
      record(
        `${what} drag frame p50, ${DRAG_COUNT} presets / none`,
        times.full.map((full, turn) => full / times.empty[turn]),
        '×',
      );
    }
    printTable();
  },
  { beforeOpen: startService },
);
