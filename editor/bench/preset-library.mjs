// A library of a few hundred presets in the real service must feel like an empty one. Prints p50/p95
// of: page load until every row is shown (beside the load of an empty library), frames while the
// list scrolls top to bottom, a click on a row until the stage shows its layout, one character typed
// into the filter until the rows follow, and the stage drag and a number field drag with the full
// library against the same drags with none, taken in turns, as ratios: a list that redraws on every
// change of the store shows there.
// Run with `npm run --silent bench:presets`; the service's port 8090 must be free.
import { MOVES, dragBoxRoundTheStage, frameTimes, percentile, timeFrames, withEditorPage } from './support.mjs';
import { askService, boxRecord, startService } from './service.mjs';

const COUNT = Number(process.env.ORVANTA_BENCH_PRESETS ?? 500);
const ROUNDS = Number(process.env.ORVANTA_BENCH_ROUNDS ?? 15);
const RATIO_TARGET = 1.2;
const DRAG_TURNS = Number(process.env.ORVANTA_BENCH_DRAG_TURNS ?? 3);

const WORDS = ['Wide', 'Tight', 'Panel', 'Interview', 'Split', 'Quad', 'Guest', 'Host'];

/** Prints p50 and p95 of `times` in milliseconds on one line and answers them. */
function report(label, times) {
  const sorted = [...times].sort((a, b) => a - b);
  const figures = { p50: percentile(sorted, 50), p95: percentile(sorted, 95) };
  console.log(`${label}: p50 ${figures.p50.toFixed(2)} ms, p95 ${figures.p95.toFixed(2)} ms (${sorted.length} samples)`);
  return figures;
}

/** Preset i: four boxes, box 1 at an x of its own so that a load can be seen in the box editor. */
function preset(i) {
  const x = -2000 + i * 7;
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

async function seed(presets) {
  await askService('PUT', '/presets', { presets });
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

function ratioLine(what, full, empty) {
  console.log(
    `${what} ratio (${COUNT} presets / none): p50 ${(full.p50 / empty.p50).toFixed(2)}, p95 ${(full.p95 / empty.p95).toFixed(2)} (target ≤ ${RATIO_TARGET})`,
  );
}

/** Opens the page and answers the time from the start of navigation until `rows` rows are shown. */
async function openWithRows(page, url, rows) {
  await page.goto(url);
  const shown = await page.waitForFunction(
    (n) => (document.querySelectorAll('.preset-row').length === n && document.querySelector('[aria-label="X value"]') ? performance.now() : false),
    rows,
    { polling: 'raf', timeout: 60_000 },
  );
  return shown.jsonValue();
}

/** Frame intervals while the list's scrolling container moves from the top to the bottom. */
function scrollFrames(page) {
  return page.evaluate(async () => {
    const list = document.querySelector('.preset-rows');
    let scroller = list.parentElement;
    while (scroller && !(scroller.scrollHeight > scroller.clientHeight && /auto|scroll/.test(getComputedStyle(scroller).overflowY))) {
      scroller = scroller.parentElement;
    }
    scroller ??= document.scrollingElement;
    scroller.scrollTop = list.getBoundingClientRect().top + scroller.scrollTop - 10;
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

/** A click on a row's name until the box editor shows the preset's box 1, and the frame after. */
function loadTimes(page, indices) {
  return page.evaluate(
    async (rows) => {
      const xField = document.querySelector('[aria-label="X value"]');
      const times = [];
      for (const { id, x } of rows) {
        const area = document.querySelector(`.preset-row[data-preset-id="${id}"] .preset-name-area`);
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
    indices.map((i) => ({ id: `bench-${i}`, x: -2000 + i * 7 })),
  );
}

/** One character typed into the empty filter until the rows that remain are the ones shown. */
async function filterTimes(page, characters) {
  const filter = page.getByRole('searchbox', { name: 'Filter presets' });
  const times = [];
  for (const character of characters) {
    await filter.press('Escape');
    await page.waitForFunction((n) => document.querySelectorAll('.preset-row').length === n, COUNT);
    const expected = Array.from({ length: COUNT }, (_, i) => preset(i).name).filter((name) => name.toLowerCase().includes(character)).length;
    await filter.focus();
    await page.evaluate(() => {
      const field = document.querySelector('[aria-label="Filter presets"]');
      field.addEventListener('keydown', () => (window.__typedAt = performance.now()), { once: true, capture: true });
    });
    await page.keyboard.type(character);
    const took = await page.waitForFunction(
      (n) => (document.querySelectorAll('.preset-row').length === n ? performance.now() - window.__typedAt : false),
      expected,
      { polling: 'raf' },
    );
    times.push(await took.jsonValue());
  }
  await filter.press('Escape');
  return times;
}

await withEditorPage(
  async (page) => {
    const url = page.url();
    const library = Array.from({ length: COUNT }, (_, i) => preset(i));
    console.log(`preset library: ${COUNT} presets in the service`);

    // The same drags with an empty library and with the full one, in turns, so that a busy machine
    // weighs on both alike.
    const drags = { stage: { empty: [], full: [] }, field: { empty: [], full: [] } };
    for (let turn = 0; turn < DRAG_TURNS; turn += 1) {
      for (const [which, presets] of [
        ['empty', []],
        ['full', library],
      ]) {
        await seed(presets);
        await openWithRows(page, url, presets.length);
        drags.stage[which].push(...(await dragOnStage(page)));
        drags.field[which].push(...(await dragField(page)));
      }
    }
    for (const [what, times] of Object.entries(drags)) {
      const empty = report(`${what} drag, no presets`, times.empty);
      const full = report(`${what} drag, ${COUNT} presets`, times.full);
      ratioLine(`${what} drag`, full, empty);
    }
    // The full library is the one in place now; the empty one is the figure to compare with.
    const loads = [];
    for (let i = 0; i < ROUNDS; i += 1) loads.push(await openWithRows(page, url, COUNT));
    await seed([]);
    const emptyLoads = [];
    for (let i = 0; i < ROUNDS; i += 1) emptyLoads.push(await openWithRows(page, url, 0));
    report('page load, no presets', emptyLoads);
    report(`page load until all ${COUNT} rows are shown`, loads);
    await seed(library);
    await openWithRows(page, url, COUNT);

    report('scrolling the list, frame time', await scrollFrames(page));
    const picks = Array.from({ length: ROUNDS * 2 }, (_, k) => (k * 37 + 11) % COUNT);
    report('loading a preset by a click until the stage shows it', await loadTimes(page, picks));
    report('one character typed into the filter until the rows follow', await filterTimes(page, ['w', 'q', '7', 'g', '1', 'p', 'i', '3', 'h', 's']));
  },
  { beforeOpen: startService },
);
