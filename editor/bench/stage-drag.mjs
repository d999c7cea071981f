// Frame time of a stage drag in Chromium: box 1 of the built Editor dragged round in a few hundred
// pointer moves, against the bare page's first rectangle dragged by fabric itself, over interleaved
// pairs, each in a fresh page. For each move, the time from the pointer event to the end of the frame
// that draws it; prints p50 and p95 of each run and their min and median over the pairs.
// Run with `npm run bench`. ORVANTA_BENCH_PAIRS sets the pairs, ORVANTA_BENCH_MOVES the moves.
import { MOVES, dragBoxRoundTheStage, frameTimes, freshPage, percentile, printPairTable, withBothPages } from './support.mjs';

const PAIRS = Number(process.env.ORVANTA_BENCH_PAIRS ?? 5);

/** Both pages put a 960 × 540 stage in [data-testid=stage], box 1 centred on 480, 270. */
async function drag(browser, url) {
  const { context, page } = await freshPage(browser);
  try {
    await page.goto(url);
    await page.getByRole('heading', { name: 'Box 1' }).waitFor();
    await dragBoxRoundTheStage(page);
    const times = (await frameTimes(page)).sort((a, b) => a - b);
    return { p50: percentile(times, 50), p95: percentile(times, 95) };
  } finally {
    await context.close();
  }
}

await withBothPages(async ({ browser, editorUrl, bareUrl }) => {
  await drag(browser, editorUrl);
  await drag(browser, bareUrl);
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
});
