import { test, expect, type APIRequestContext, type Page } from '@playwright/test';
import type { RunningDaemon } from '../tests/support/daemon';
import { motionRecord } from '../tests/support/motionFixture.mjs';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import { openEditor, startServiceFor } from './frame-stage-helpers';
import { boxRecord, loadByName, presetRecord, seedPresets, SERVICE } from './presets-helpers';

// "Apply", "Preview", the engine switch and the selection report, against the real service and its
// mock switcher, which reads as connected.

type BoxRecord = ReturnType<typeof boxRecord>;

/** A motion record moving every box over `durationMs`, linear, coming in and leaving to the right. */
function motionFor(boxes: BoxRecord[], durationMs: number) {
  return motionRecord(boxes, { durationMs, easing: 'linear', entryBehavior: 'right', exitBehavior: 'right' });
}

function presetWith(id: string, name: string, boxes: BoxRecord[], durationMs = 200) {
  return presetRecord(id, name, 0, { superSource: { id: 0, boxes }, motion: motionFor(boxes, durationMs) });
}

const ALPHA = [boxRecord(0, true, -800, 500), boxRecord(1, false), boxRecord(2, false), boxRecord(3, false)];
const BRAVO = [boxRecord(0, true, 800, 500), boxRecord(1, true, -800, 300), boxRecord(2, false), boxRecord(3, false)];

async function switcherState(request: APIRequestContext) {
  const answer = await request.get(`${SERVICE}/state`);
  expect(answer.status()).toBe(200);
  return (await answer.json()) as { superSources: { id: number; boxes: BoxRecord[] }[] };
}

function engineBoxes(state: Awaited<ReturnType<typeof switcherState>>, engine: number): BoxRecord[] {
  return state.superSources.find((entry) => entry.id === engine)!.boxes;
}

/** The layout straight onto the mock, without the Editor. */
async function recallDirectly(request: APIRequestContext, boxes: BoxRecord[], superSourceId = 0) {
  const answer = await request.post(`${SERVICE}/recalls`, {
    data: { presetId: null, live: true, superSource: { id: superSourceId, boxes }, motion: motionFor(boxes, 50), superSourceId },
  });
  expect(answer.status(), await answer.text()).toBe(200);
}

async function setEngineCount(request: APIRequestContext, count: number) {
  const answer = await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: count } });
  expect(answer.status(), await answer.text()).toBe(200);
}

function summary(page: Page) {
  return page.locator('.recall-status').getByRole('status');
}

function apply(page: Page) {
  return page.getByRole('button', { name: 'Apply', exact: true });
}

function engineSwitch(page: Page) {
  return page.getByRole('group', { name: 'SuperSource engine' });
}

/**
 * Counts, inside the page, its fetches that have not been answered yet; from the next load on. Kept
 * in the page, the count moves as the fetch is made, not when the browser's network event arrives.
 */
async function countOpenFetches(page: Page): Promise<() => Promise<number>> {
  await page.addInitScript(() => {
    let open = 0;
    const original = window.fetch.bind(window);
    window.fetch = (...args: Parameters<typeof fetch>) => {
      open += 1;
      return original(...args).finally(() => (open -= 1));
    };
    (window as unknown as { __openFetches: () => number }).__openFetches = () => open;
  });
  return () => page.evaluate(() => (window as unknown as { __openFetches: () => number }).__openFetches());
}

let site: StaticSite;
let daemon: RunningDaemon | undefined;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.afterAll(async () => {
  await daemon?.stop();
  await site?.close();
});

test.beforeEach(async ({ page, request }) => {
  daemon ??= await startServiceFor(site);
  await setEngineCount(request, 1);
  await seedPresets(request, [presetWith('p-a', 'Alpha', ALPHA), presetWith('p-b', 'Bravo', BRAVO, 2000)]);
  await recallDirectly(request, BRAVO);
  await openEditor(page, site);
});

test.describe('Apply', () => {
  test('sends the stage to the mock, and again with nothing left to change', async ({ page, request }) => {
    await expect(apply(page)).toBeDisabled();
    await loadByName(page, 'Alpha');
    await expect(apply(page)).toBeEnabled();
    await expect(apply(page)).toHaveAttribute('title', 'Apply to mock ATEM (Ctrl+Enter)');
    await apply(page).click();
    await expect(summary(page)).toHaveText('Live recall completed: 2 boxes changed');
    expect(engineBoxes(await switcherState(request), 0).map(({ enabled, x, size }) => ({ enabled, x, size }))).toEqual(
      ALPHA.map(({ enabled, x, size }) => ({ enabled, x, size })),
    );
    await apply(page).click();
    await expect(summary(page)).toHaveText('Live recall completed: 0 boxes changed');
  });

  test('two quick clicks show only the second outcome', async ({ page }) => {
    await loadByName(page, 'Bravo');
    await page.getByRole('spinbutton', { name: 'X value', exact: true }).fill('-1200');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.evaluate(() => {
      const seen: string[] = ((window as unknown as { summaries: string[] }).summaries = []);
      const region = document.querySelector('.recall-status [role=status]')!;
      new MutationObserver(() => seen.push(region.textContent ?? '')).observe(region, { childList: true, subtree: true, characterData: true });
    });
    await apply(page).click();
    await apply(page).click();
    await expect(summary(page)).toHaveText(/^Live recall completed: \d+ box(es)? changed$/, { timeout: 10_000 });
    const seen = await page.evaluate(() => (window as unknown as { summaries: string[] }).summaries);
    expect(seen.filter((text) => text !== '')).toEqual([await summary(page).textContent()]);
  });

  test('a minute-long recall keeps its request open, Apply stays usable, and a second click takes over', async ({ page, request }) => {
    await seedPresets(request, [
      presetWith('p-long', 'Long', ALPHA, 60_000),
      presetWith(
        'p-short',
        'Short',
        BRAVO.map((box) => ({ ...box, x: -box.x })),
        200,
      ),
    ]);
    await page.reload();
    await loadByName(page, 'Long');
    await apply(page).click();
    await page.waitForTimeout(1500);
    await expect(summary(page)).toHaveText('');
    await expect(page.getByRole('alert')).toHaveCount(0);
    await expect(apply(page)).toBeEnabled();
    await loadByName(page, 'Short');
    await apply(page).click();
    await expect(summary(page)).toHaveText(/^Live recall completed: \d+ box(es)? changed$/);
    await page.waitForTimeout(500);
    await expect(summary(page)).toHaveText(/^Live recall completed/);
    expect(engineBoxes(await switcherState(request), 0)[1]!.x).toBe(800);
  });

  test('a refused recall shows the service\u2019s reason and changes neither the stage, the library nor the switcher', async ({ page, request }) => {
    await page.clock.install();
    const openFetches = await countOpenFetches(page);
    await page.reload();
    await setEngineCount(request, 2);
    await page.getByRole('button', { name: 'SuperSource 2', exact: true }).click();
    await loadByName(page, 'Alpha');
    const x = page.getByRole('spinbutton', { name: 'X value', exact: true });
    await x.fill('-1200');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    // With the clock stopped no poll sees the second engine go, so the recall still asks for it.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    // A poll the pause set off still finishes in real time; let it, before the engine goes.
    await expect.poll(openFetches).toBe(0);
    await expect(page.getByRole('button', { name: 'SuperSource 2', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await setEngineCount(request, 1);
    const before = await switcherState(request);
    await apply(page).click();
    await expect(page.getByRole('alert')).toContainText('SuperSource 2 is not available on this switcher');
    await expect(summary(page)).toHaveText('');
    await expect(x).toHaveValue('-1200');
    await expect(page.locator('#preset-library-heading')).toHaveText('Presets *');
    expect(await switcherState(request)).toEqual(before);
  });
});

test.describe('the engine switch', () => {
  test('with two engines, engine 2 takes the recall alone; losing it goes back to engine 1', async ({ page, request }) => {
    await expect(engineSwitch(page)).toHaveCount(0);
    await setEngineCount(request, 2);
    await expect(engineSwitch(page)).toBeVisible();
    const one = page.getByRole('button', { name: 'SuperSource 1', exact: true });
    const two = page.getByRole('button', { name: 'SuperSource 2', exact: true });
    await expect(one).toHaveAttribute('aria-pressed', 'true');
    await two.click();
    await expect(two).toHaveAttribute('aria-pressed', 'true');
    await expect(one).toHaveAttribute('aria-pressed', 'false');

    await loadByName(page, 'Alpha');
    const before = await switcherState(request);
    await apply(page).click();
    await expect(summary(page)).toHaveText(/^Live recall to SuperSource 2 completed: \d+ box(es)? changed$/);
    const after = await switcherState(request);
    expect(engineBoxes(after, 0)).toEqual(engineBoxes(before, 0));
    expect(engineBoxes(after, 1).map(({ enabled, x }) => ({ enabled, x }))).toEqual(ALPHA.map(({ enabled, x }) => ({ enabled, x })));

    // Capture reads the chosen engine too: SuperSource 2 holds Alpha, SuperSource 1 still Bravo.
    await page.getByRole('spinbutton', { name: 'X value', exact: true }).fill('100');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.getByRole('button', { name: 'Capture', exact: true }).click();
    await expect(page.getByRole('spinbutton', { name: 'X value', exact: true })).toHaveValue('-800');

    await setEngineCount(request, 1);
    await expect(engineSwitch(page)).toHaveCount(0);
    await apply(page).click();
    await expect(summary(page)).toHaveText('Live recall completed: 2 boxes changed');
    expect(engineBoxes(await switcherState(request), 0)[0]!.x).toBe(-800);
  });
});

/** Whether anything is drawn at each point (in stage pixels): not the background nor a grid line. */
async function drawnAt(page: Page, points: [number, number][]): Promise<boolean[]> {
  return page.evaluate((at) => {
    const canvas = document.querySelector<HTMLCanvasElement>('[data-testid=stage] canvas.lower-canvas')!;
    const context = canvas.getContext('2d')!;
    const scale = canvas.width / 960;
    const plain = [
      [12, 21, 29],
      [28, 51, 65],
    ];
    return at.map(([x, y]) => {
      const [r, g, b] = context.getImageData(Math.floor(x * scale), Math.floor(y * scale), 1, 1).data;
      return !plain.some(([pr, pg, pb]) => Math.abs(r! - pr!) + Math.abs(g! - pg!) + Math.abs(b! - pb!) < 6);
    });
  }, points);
}

function stageDrawing(page: Page) {
  return page.getByTestId('stage').locator('canvas.lower-canvas');
}

test.describe('Preview', () => {
  // Box 2 comes in from the right over 2000 ms to x 1000, size 300: its place spans 636..924 across
  // and 189..351 down. Point A lies inside its place only; point B near the right edge, which it
  // crosses first. Neither lies on a grid line.
  const A: [number, number] = [710, 280];
  const B: [number, number] = [940, 280];
  const ARRIVE = [boxRecord(0, true, -1600, 300), boxRecord(1, true, 1000, 300), boxRecord(2, false), boxRecord(3, false)];

  test('plays the move on the stage frame by frame, through a status poll and an edit, and gives the stage back with the edit', async ({
    page,
    request,
  }) => {
    await seedPresets(request, [presetWith('p-in', 'Arrive', ARRIVE, 2000)]);
    await recallDirectly(request, [ARRIVE[0]!, { ...ARRIVE[1]!, enabled: false }, ARRIVE[2]!, ARRIVE[3]!]);
    await page.clock.install();
    await openEditor(page, site);
    await loadByName(page, 'Arrive');
    await expect.poll(() => drawnAt(page, [A])).toEqual([true]);
    const preview = page.getByRole('button', { name: 'Preview', exact: true });
    await expect(preview).toHaveAttribute('title', 'Preview the current editor layout (Ctrl+P)');

    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await preview.click();
    await expect(preview).toBeDisabled();
    // The state read is answered in real time and the frames wait for the paused clock: one frame
    // at a time until the first one draws the preview.
    await expect
      .poll(async () => {
        await page.clock.runFor(16);
        return stageDrawing(page).getAttribute('data-drawing');
      })
      .toBe('preview');
    await page.clock.runFor(100);
    expect(await drawnAt(page, [A, B])).toEqual([false, false]);

    // Half of its window, with status polls answered meanwhile: part-way in from the right.
    await page.clock.runFor(1050);
    await page.waitForTimeout(700);
    await expect(stageDrawing(page)).toHaveAttribute('data-drawing', 'preview');
    expect(await drawnAt(page, [A, B])).toEqual([false, true]);
    await expect(preview).toBeDisabled();

    // An edit meanwhile waits for the preview's end: box 1 to the middle, at point C.
    const C: [number, number] = [470, 280];
    await page.getByRole('spinbutton', { name: 'X value', exact: true }).fill('0');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.clock.runFor(50);
    expect(await drawnAt(page, [A, B, C])).toEqual([false, true, false]);

    await page.clock.runFor(1100);
    await expect(stageDrawing(page)).toHaveAttribute('data-drawing', 'layout');
    await expect.poll(() => drawnAt(page, [A, C])).toEqual([true, true]);
    await expect(page.getByRole('spinbutton', { name: 'X value', exact: true })).toHaveValue('0');
    await expect(preview).toBeEnabled();
    // Nothing reached the switcher.
    expect(engineBoxes(await switcherState(request), 0)[1]!.enabled).toBe(false);
  });

  test('Escape stops it and puts the stage\u2019s layout back', async ({ page, request }) => {
    await seedPresets(request, [presetWith('p-in', 'Arrive', ARRIVE, 2000)]);
    await recallDirectly(request, [ARRIVE[0]!, { ...ARRIVE[1]!, enabled: false }, ARRIVE[2]!, ARRIVE[3]!]);
    await page.reload();
    await loadByName(page, 'Arrive');
    await page.getByRole('button', { name: 'Preview', exact: true }).click();
    await expect(stageDrawing(page)).toHaveAttribute('data-drawing', 'preview');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Escape');
    await expect(stageDrawing(page)).toHaveAttribute('data-drawing', 'layout');
    await expect(page.getByRole('button', { name: 'Preview', exact: true })).toBeEnabled();
    // The layout is drawn in the frame after the stage was given it back.
    await expect.poll(() => drawnAt(page, [A])).toEqual([true]);
  });
});

test.describe('the selection report', () => {
  test('follows the active preset, and a stopped service shows in the banner until it is back', async ({ page, request }) => {
    await loadByName(page, 'Alpha');
    await expect.poll(async () => (await (await request.get(`${SERVICE}/companion/selection`)).json()).presetId, { timeout: 10_000 }).toBe('p-a');

    await daemon!.stop();
    daemon = undefined;
    const banner = page.getByRole('alert');
    await expect(banner).toContainText('Could not report editor selection to Companion: ', { timeout: 10_000 });
    daemon = await startServiceFor(site);
    await expect(banner).toHaveCount(0, { timeout: 10_000 });
    expect((await (await request.get(`${SERVICE}/companion/selection`)).json()).presetId).toBe('p-a');
  });
});
