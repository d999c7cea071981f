// Frame time of a stage drag in Chromium: the built page, a few hundred pointer moves dragging box 1,
// and for each move the time from the pointer event to the end of the frame that draws it.
// Run with `npm run bench`; prints p50 and p95 in milliseconds.
import { MOVES, reportFrames, timeFrames, withEditorPage } from './support.mjs';

await withEditorPage(async (page) => {
  const surface = page.getByTestId('stage').locator('canvas.upper-canvas');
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
  await reportFrames(page, async () => {
    const x = await page.getByRole('spinbutton', { name: 'X value', exact: true }).inputValue();
    return `stage drag (box ended at x ${x})`;
  });
});
