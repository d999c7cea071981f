// "Preview" and "Apply" in Chromium against the real service and its mock switcher, with 500 other
// presets in the library and the status poll running.
// - Preview pacing: a 2000 ms preview of four moving boxes. Prints the interval between drawn frames
//   (p50/p95/max) against the display's own frame interval, the work per frame (p95), and how many
//   frames drew the stage's own layout instead while the preview played (must be 0).
//   Targets: p95 interval <= 1.25 x the display interval; work per frame p95 <= 4 ms.
// - Apply overhead: the time from the click to the summary, less the 200 ms transition, p50/p95
//   over 20 recalls.
import { percentile, withEditorPage } from './support.mjs';
import { askService, boxRecord, presetRecord, startService } from './service.mjs';

const RECALLS = Number(process.env.ORVANTA_BENCH_RECALLS ?? 20);
const FILLER_PRESETS = 500;
const APPLY_TRANSITION_MS = 200;

// The mock starts with its four boxes at these corners; the move sends each to the opposite one.
const CORNERS = [
  [-800, 450],
  [800, 450],
  [-800, -450],
  [800, -450],
];
const AT_CORNERS = CORNERS.map(([x, y], i) => boxRecord(i, true, x, y, 500));
const CROSSED = CORNERS.map(([x, y], i) => boxRecord(i, true, -x, -y, 400));

const presets = [
  presetRecord('bench-preview', 'Bench preview', CROSSED, 2000),
  presetRecord('bench-a', 'Bench corners', AT_CORNERS, APPLY_TRANSITION_MS),
  presetRecord('bench-b', 'Bench crossed', CROSSED, APPLY_TRANSITION_MS),
  ...Array.from({ length: FILLER_PRESETS }, (_, i) => presetRecord(`filler-${i}`, `Filler ${i}`, AT_CORNERS, 1000)),
];

const ms = (value) => `${value.toFixed(2)} ms`;

async function load(page, name) {
  await page
    .locator('.preset-name-area')
    .and(page.getByRole('button', { name: `Load ${name}`, exact: true }))
    .click();
  await page.locator('.active-preset-name', { hasText: name }).waitFor();
}

async function displayInterval(page) {
  const stamps = await page.evaluate(
    () =>
      new Promise((done) => {
        const seen = [];
        const next = (now) => {
          seen.push(now);
          if (seen.length < 121) requestAnimationFrame(next);
          else done(seen);
        };
        requestAnimationFrame(next);
      }),
  );
  const gaps = stamps
    .slice(1)
    .map((t, i) => t - stamps[i])
    .sort((a, b) => a - b);
  return percentile(gaps, 50);
}

async function previewPacing(page) {
  await load(page, 'Bench preview');
  const display = await displayInterval(page);
  // Every frame callback is timed; callbacks of one frame share its timestamp.
  await page.evaluate(() => {
    const own = window.requestAnimationFrame.bind(window);
    const stage = document.querySelector('[data-testid=stage] canvas.lower-canvas');
    window.__frames = [];
    window.requestAnimationFrame = (callback) =>
      own((now) => {
        const start = performance.now();
        callback(now);
        window.__frames.push({ now, work: performance.now() - start, drawing: stage.dataset.drawing });
      });
  });
  const preview = page.getByRole('button', { name: 'Preview', exact: true });
  await preview.click();
  await page.waitForFunction(() => document.querySelector('[data-testid=stage] canvas.lower-canvas').dataset.drawing === 'preview');
  await page.waitForFunction(() => ![...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Preview').disabled, null, {
    timeout: 10_000,
  });
  const calls = await page.evaluate(() => window.__frames);
  const frames = new Map();
  for (const call of calls) {
    const frame = frames.get(call.now) ?? { now: call.now, work: 0, drawing: call.drawing };
    frame.work += call.work;
    frame.drawing = call.drawing;
    frames.set(call.now, frame);
  }
  const ordered = [...frames.values()].sort((a, b) => a.now - b.now);
  const first = ordered.findIndex((f) => f.drawing === 'preview');
  const last = ordered.findLastIndex((f) => f.drawing === 'preview');
  const playing = ordered.slice(first, last + 1);
  const drawn = playing.filter((f) => f.drawing === 'preview');
  const intervals = drawn
    .slice(1)
    .map((f, i) => f.now - drawn[i].now)
    .sort((a, b) => a - b);
  const work = drawn.map((f) => f.work).sort((a, b) => a - b);
  const layoutFrames = playing.filter((f) => f.drawing === 'layout').length;
  console.log(`preview of four moving boxes over 2000 ms: ${drawn.length} frames drawn, display interval ${ms(display)}`);
  console.log(
    `frame interval p50 ${ms(percentile(intervals, 50))}, p95 ${ms(percentile(intervals, 95))}, max ${ms(intervals.at(-1))}` +
      ` (p95 ${(percentile(intervals, 95) / display).toFixed(2)} x display; target <= 1.25)`,
  );
  console.log(`work per frame p95 ${ms(percentile(work, 95))} (target <= 4 ms)`);
  console.log(`frames drawing the stage's own layout during the preview: ${layoutFrames} (must be 0)`);
}

async function applyOverhead(page) {
  const overheads = [];
  for (let i = 0; i < RECALLS; i += 1) {
    await load(page, i % 2 === 0 ? 'Bench crossed' : 'Bench corners');
    const { elapsed, text } = await page.evaluate(
      () =>
        new Promise((done) => {
          const region = document.querySelector('.preset-library [role=status]');
          const apply = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Apply');
          const start = performance.now();
          const observer = new MutationObserver(() => {
            if (!region.textContent) return;
            observer.disconnect();
            done({ elapsed: performance.now() - start, text: region.textContent });
          });
          observer.observe(region, { childList: true, subtree: true, characterData: true });
          apply.click();
        }),
    );
    if (!/completed: 4 boxes changed$/.test(text)) throw new Error(`recall ${i + 1}: ${text}`);
    overheads.push(elapsed - APPLY_TRANSITION_MS);
  }
  overheads.sort((a, b) => a - b);
  console.log(
    `Apply on the mock, ${RECALLS} recalls of ${APPLY_TRANSITION_MS} ms: overhead p50 ${ms(percentile(overheads, 50))}, p95 ${ms(percentile(overheads, 95))}`,
  );
}

await withEditorPage(
  async (page) => {
    await page.locator('.preset-name-area').first().waitFor();
    await previewPacing(page);
    await applyOverhead(page);
  },
  {
    beforeOpen: async (url) => {
      const stop = await startService(url);
      await askService('PUT', '/presets', { presets });
      return stop;
    },
  },
);
