// Frame time of a timeline window drag in Chromium: box 1's window, a third of the move wide, dragged
// back and forth across its bar in a few hundred pointer moves. Every move stores a window, so every
// view that follows the store draws again. Run with `npm run bench`; prints p50 and p95 in milliseconds.
import { MOVES, reportFrames, timeFrames, withEditorPage } from './support.mjs';

await withEditorPage(async (page) => {
  await page.getByRole('spinbutton', { name: 'Box transition end', exact: true }).fill('0.3');
  const window = page.getByRole('button', { name: 'Move transition range', exact: true });
  const bar = await window.locator('..').boundingBox();
  const handle = await window.boundingBox();
  await timeFrames(page);
  const cx = handle.x + handle.width / 2;
  const cy = handle.y + handle.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 0; i < MOVES; i += 1) {
    const phase = (i / MOVES) * Math.PI * 4;
    await page.mouse.move(cx + ((1 - Math.cos(phase)) / 2) * bar.width * 0.7, cy);
  }
  await page.mouse.up();
  await reportFrames(page, async () => {
    const start = await page.getByRole('spinbutton', { name: 'Box transition start', exact: true }).inputValue();
    return `timeline window drag (window ended at start ${start})`;
  });
});
