// Frame time of a stage drag in Chromium: box 1 of the built Editor dragged round in a few hundred
// pointer moves, against the bare page's first rectangle dragged by fabric itself, over interleaved
// pairs, each in a fresh page. For each move, the time from the pointer event to the end of the frame
// that draws it; prints p50 and p95 of each run and their min and median over the pairs. Both pages
// are served cross-origin isolated, for a clock finer than the work of a move, and the bare stage is
// shown as wide as the Editor's, at the same pixel density.
// Run with `npm run bench`. ORVANTA_BENCH_PAIRS sets the pairs, ORVANTA_BENCH_MOVES the moves.
import { MOVES, dragBoxRoundTheStage, frameTimes, freshPage, percentile, printPairTable, withBothPages } from './support.mjs';

const PAIRS = Number(process.env.ORVANTA_BENCH_PAIRS ?? 5);

/**
 * Both pages put a 960 × 540 stage in [data-testid=stage], box 1 centred on 480, 270; `shown` is the
 * size its canvas was shown at.
 */
async function drag(browser, url) {
  const { context, page } = await freshPage(browser);
  try {
    await page.goto(url);
    await page.getByRole('heading', { name: 'Box 1' }).waitFor();
    await dragBoxRoundTheStage(page);
    const times = (await frameTimes(page)).sort((a, b) => a - b);
    const shown = await page.evaluate(() => {
      const canvas = document.querySelector('[data-testid=stage] canvas');
      return { width: canvas.width, height: canvas.height, density: devicePixelRatio, isolated: crossOriginIsolated };
    });
    return { p50: percentile(times, 50), p95: percentile(times, 95), shown };
  } finally {
    await context.close();
  }
}

await withBothPages(
  async ({ browser, editorUrl, bareUrl: barePage }) => {
    // The bare stage is shown as wide as the Editor's, so both draw the same number of pixels.
    const { shown } = await drag(browser, editorUrl);
    const bareUrl = `${barePage}?width=${shown.width / shown.density}`;
    const bareShown = (await drag(browser, bareUrl)).shown;
    console.log(`Editor canvas ${JSON.stringify(shown)}, bare canvas ${JSON.stringify(bareShown)}`);
    const editor = [];
    const bare = [];
    for (let pair = 0; pair < PAIRS; pair += 1) {
      const first = pair % 2 ? bareUrl : editorUrl;
      const second = pair % 2 ? editorUrl : bareUrl;
      const a = await drag(browser, first);
      const b = await drag(browser, second);
      editor.push(pair % 2 ? b : a);
      bare.push(pair % 2 ? a : b);
      console.log(
        `pair ${pair + 1}: Editor p50 ${editor.at(-1).p50.toFixed(2)} p95 ${editor.at(-1).p95.toFixed(2)} ms, ` +
          `bare fabric p50 ${bare.at(-1).p50.toFixed(2)} p95 ${bare.at(-1).p95.toFixed(2)} ms`,
      );
    }
    for (const which of ['p50', 'p95']) {
      printPairTable(`stage drag, ${which} ms per pointer move (${MOVES} moves a run)`, [
        { name: 'Orvanta stage', values: editor.map((run) => run[which]) },
        { name: 'four bare fabric rectangles', values: bare.map((run) => run[which]) },
      ]);
    }
  },
  { isolated: true },
);
