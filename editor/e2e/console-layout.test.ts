import { test, expect, type APIRequestContext, type Locator, type Page } from '@playwright/test';
import { motionRecord } from '../tests/support/motionFixture.mjs';
import { visibleStageRect } from '../src/layout/geometry';
import { poseFromBoxRecord } from '../src/layout/records';
import { openEditor, servePageAndServiceForFile, stageSurface } from './frame-stage-helpers';
import { boxRecord, loadByName, presetRecord, presetRows, seedPresets, SERVICE } from './presets-helpers';

// The stage column as a show console, against the real service and its mock switcher: everything an
// operator needs stays in the window at the common sizes, nothing moves when the switcher or a
// message changes, and a recall can be watched while it plays.

const served = servePageAndServiceForFile();

type BoxRecord = ReturnType<typeof boxRecord>;

const SIZES = [
  { width: 1024, height: 640 },
  { width: 1280, height: 800 },
  { width: 1920, height: 1080 },
] as const;

const LIBRARY = Array.from({ length: 20 }, (_, i) => presetRecord(`p-${i + 1}`, `Preset ${String(i + 1).padStart(2, '0')}`, -1500 + i * 150));

const START = [boxRecord(0, true, -800, 500), boxRecord(1, false), boxRecord(2, false), boxRecord(3, false)];
const TARGET = [boxRecord(0, true, 900, 400), boxRecord(1, true, -900, 300, 3), boxRecord(2, false), boxRecord(3, false)];

async function setEngineCount(request: APIRequestContext, count: number): Promise<void> {
  const answer = await request.put(`${SERVICE}/settings`, { data: { mockSuperSourceCount: count } });
  expect(answer.status(), await answer.text()).toBe(200);
}

/** The layout straight onto one of the mock's engines, without the Editor. */
async function recallDirectly(request: APIRequestContext, boxes: BoxRecord[], superSourceId = 0): Promise<void> {
  const answer = await request.post(`${SERVICE}/recalls`, {
    data: { presetId: null, live: true, superSource: { id: superSourceId, boxes }, motion: motionRecord(boxes, { durationMs: 50 }), superSourceId },
  });
  expect(answer.status(), await answer.text()).toBe(200);
}

function apply(page: Page): Locator {
  return page.getByRole('button', { name: 'Apply', exact: true });
}

function liveView(page: Page): Locator {
  return page.getByRole('img', { name: 'Switcher now', exact: true });
}

function progress(page: Page): Locator {
  return page.getByRole('progressbar', { name: 'Recall progress' });
}

function recallSummary(page: Page): Locator {
  return page.locator('.recall-status').getByRole('status');
}

/** A refusal the banner shows: the service keeps rates from 1 to 60. */
async function showRefusal(page: Page): Promise<void> {
  const rate = page.getByRole('spinbutton', { name: 'Animation frame rate' });
  await rate.fill('500');
  await rate.blur();
  await expect(page.getByRole('alert')).toContainText('must be a whole number from 1 to 60');
}

/** The outlines the live view draws, in its own units, rounded to a tenth. */
async function drawnOutlines(page: Page): Promise<{ box: string; x: number; y: number; width: number; height: number; label: string }[]> {
  return liveView(page)
    .locator('g[data-box]')
    .evaluateAll((groups) =>
      groups.map((group) => {
        const rect = group.querySelector('rect')!;
        const tenth = (name: string) => Math.round(Number(rect.getAttribute(name)) * 10) / 10;
        return {
          box: group.getAttribute('data-box')!,
          x: tenth('x'),
          y: tenth('y'),
          width: tenth('width'),
          height: tenth('height'),
          label: group.querySelector('text')!.textContent ?? '',
        };
      }),
    );
}

/** Where the live view must draw a layout's enabled boxes, from the layout geometry (192 x 108). */
function expectedOutlines(boxes: BoxRecord[], labels: Record<number, string>) {
  const tenth = (value: number) => Math.round(value * 10) / 10;
  return boxes
    .filter((box) => box.enabled)
    .map((box) => {
      const rect = visibleStageRect(poseFromBoxRecord(box), 192, 108);
      return {
        box: String(box.id + 1),
        x: tenth(rect.left),
        y: tenth(rect.top),
        width: tenth(rect.width),
        height: tenth(rect.height),
        label: labels[box.source]!,
      };
    });
}

async function shortNames(request: APIRequestContext): Promise<Record<number, string>> {
  const state = (await (await request.get(`${SERVICE}/state`)).json()) as { inputs: { id: number; shortName: string }[] };
  return Object.fromEntries(state.inputs.map((input) => [input.id, input.shortName]));
}

test.beforeEach(async ({ request }) => {
  await setEngineCount(request, 1);
  await seedPresets(request, LIBRARY);
  await recallDirectly(request, START);
});

for (const size of SIZES) {
  test.describe(`at ${size.width} x ${size.height} with twenty presets`, () => {
    test.beforeEach(async ({ page }) => {
      await page.setViewportSize(size);
      await openEditor(page, served.site);
      await expect(presetRows(page).first()).toHaveAttribute('aria-setsize', '20');
    });

    test('the page never scrolls, and the stage, the recall buttons, three rows, the filter and a shown error are all in the window', async ({
      page,
    }) => {
      await loadByName(page, 'Preset 01');
      await showRefusal(page);
      const scroll = await page.evaluate(() => ({
        height: document.documentElement.scrollHeight,
        width: document.documentElement.scrollWidth,
        viewportHeight: window.innerHeight,
        viewportWidth: window.innerWidth,
      }));
      expect(scroll.height).toBe(scroll.viewportHeight);
      expect(scroll.width).toBe(scroll.viewportWidth);

      const inView = [
        stageSurface(page),
        page.getByRole('button', { name: 'Preview', exact: true }),
        apply(page),
        page.getByRole('searchbox', { name: 'Filter presets' }),
        presetRows(page).nth(0),
        presetRows(page).nth(1),
        presetRows(page).nth(2),
        page.getByRole('alert'),
        liveView(page),
      ];
      for (const element of inView) await expect(element).toBeInViewport({ ratio: 1 });

      // Top to bottom in the frame's order: connection bar, stage, library, then the banner.
      const top = async (locator: Locator) => (await locator.boundingBox())!.y;
      const order = [
        await top(page.getByRole('region', { name: 'Connection' })),
        await top(page.getByRole('region', { name: 'Stage' })),
        await top(page.getByRole('region', { name: /^Presets/ })),
        await top(page.getByRole('alert')),
      ];
      expect([...order].sort((a, b) => a - b)).toEqual(order);

      // The list scrolls inside its own region; the page stays where it is. The last row is drawn
      // only once it comes into view, so the wheel brings it in, as a hand would.
      const list = page.getByRole('list', { name: 'Preset list' });
      const last = presetRows(page).filter({ has: page.locator('.preset-name', { hasText: 'Preset 20' }) });
      await list.hover();
      await page.mouse.wheel(0, 5000);
      await expect(last).toBeInViewport({ ratio: 1 });
      expect(await list.evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
      expect(await page.evaluate(() => document.scrollingElement!.scrollTop)).toBe(0);
      await expect(apply(page)).toBeInViewport({ ratio: 1 });
    });

    test('Apply and the first row keep their place when a second engine comes and goes, and when a message shows', async ({ page, request }) => {
      const place = async () => ({ apply: await apply(page).boundingBox(), row: await presetRows(page).nth(0).boundingBox() });
      const engineSwitch = page.getByRole('group', { name: 'SuperSource engine' });
      await expect(engineSwitch).toHaveCount(0);
      const before = await place();

      await setEngineCount(request, 2);
      await expect(engineSwitch).toBeVisible();
      expect(await place()).toEqual(before);

      await setEngineCount(request, 1);
      await expect(engineSwitch).toHaveCount(0);
      expect(await place()).toEqual(before);

      await showRefusal(page);
      expect(await place()).toEqual(before);
      await page.getByRole('button', { name: 'Dismiss error' }).click();
      await expect(page.getByRole('alert')).toHaveCount(0);
      expect(await place()).toEqual(before);
    });
  });
}

/** Apply's and the stage's boxes once the stage has been fitted to the window (a frame after a resize). */
async function settledPlaces(page: Page) {
  let last = '';
  let places: { apply: unknown; stage: unknown } = { apply: null, stage: null };
  await expect
    .poll(async () => {
      places = { apply: await apply(page).boundingBox(), stage: await page.getByTestId('stage').boundingBox() };
      const now = JSON.stringify(places);
      const steady = now === last;
      last = now;
      return steady;
    })
    .toBe(true);
  return places;
}

test('at any width, the engine switch coming and going moves neither Apply nor the stage', async ({ page, request }) => {
  const widths = Array.from({ length: 16 }, (_, i) => 800 + i * 40);
  await page.setViewportSize({ width: 1280, height: 800 });
  await openEditor(page, served.site);
  const places = async () => {
    const seen: unknown[] = [];
    for (const width of widths) {
      await page.setViewportSize({ width, height: 800 });
      seen.push({ width, ...(await settledPlaces(page)) });
    }
    return seen;
  };
  const engineSwitch = page.getByRole('group', { name: 'SuperSource engine' });
  await expect(engineSwitch).toHaveCount(0);
  const one = await places();
  await setEngineCount(request, 2);
  await expect(engineSwitch).toBeVisible();
  expect(await places()).toEqual(one);
});

test.describe('Apply you can watch', () => {
  test.beforeEach(async ({ page, request }) => {
    await seedPresets(request, [
      presetRecord('p-move', 'Move', 0, {
        superSource: { id: 0, boxes: TARGET },
        motion: motionRecord(TARGET, { durationMs: 2000, easing: 'linear', entryBehavior: 'right', exitBehavior: 'right' }),
      }),
    ]);
    await page.setViewportSize({ width: 1280, height: 800 });
    await openEditor(page, served.site);
  });

  test('a 2 s move shows its progress, plays in the live view, and ends with the summary on the stage\u2019s layout', async ({ page, request }) => {
    const labels = await shortNames(request);
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(START, labels));
    await loadByName(page, 'Move');
    await expect(progress(page)).toHaveCount(0);

    // Sampled in the page, every animation frame, so no sample depends on the test's own timing.
    await page.evaluate(() => {
      const samples: { progress: number | null; outlines: string }[] = [];
      (window as unknown as { samples: typeof samples }).samples = samples;
      const sample = () => {
        const bar = document.querySelector('[role=progressbar]');
        samples.push({
          progress: bar ? Number(bar.getAttribute('aria-valuenow')) : null,
          outlines: [...document.querySelectorAll('.live-view-screen rect')]
            .map((rect) => `${rect.getAttribute('x')},${rect.getAttribute('y')},${rect.getAttribute('width')}`)
            .join(' '),
        });
        requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    });
    const stateReads: number[] = [];
    page.on('request', (sent) => {
      if (sent.url().endsWith('/api/v1/state')) stateReads.push(Date.now());
    });

    await apply(page).click();
    const started = Date.now();
    await expect(progress(page)).toBeVisible();
    await expect(apply(page)).toHaveAttribute('aria-busy', 'true');
    await expect(apply(page)).toBeEnabled();
    await expect(progress(page)).toHaveCount(0, { timeout: 10_000 });
    const ended = Date.now();
    await expect(recallSummary(page)).toHaveText('Live recall completed: 2 boxes changed');
    await expect(apply(page)).toHaveAttribute('aria-busy', 'false');
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(TARGET, labels));

    const samples = await page.evaluate(() => (window as unknown as { samples: { progress: number | null; outlines: string }[] }).samples);
    const shown = samples.map((entry) => entry.progress).filter((value): value is number => value !== null);
    // It rose from its start to its end, never back.
    expect(shown.length).toBeGreaterThan(10);
    expect(shown[0]!).toBeLessThan(20);
    expect(Math.max(...shown)).toBeGreaterThan(80);
    expect(shown.every((value, i) => i === 0 || value >= shown[i - 1]!)).toBe(true);
    expect(shown.some((value) => value > 30 && value < 70)).toBe(true);
    // The live view passed through pictures that are neither the start nor the end.
    const during = new Set(samples.filter((entry) => entry.progress !== null).map((entry) => entry.outlines));
    expect(during.size).toBeGreaterThan(5);
    // Read at least ten times a second while the move played.
    const whileMoving = stateReads.filter((at) => at >= started && at <= ended).length;
    expect(whileMoving).toBeGreaterThanOrEqual(Math.floor(((ended - started) / 1000) * 10));
  });

  test('while idle the live view follows the switcher with the status poll, and names the chosen engine\u2019s boxes by input', async ({
    page,
    request,
  }) => {
    const labels = await shortNames(request);
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(START, labels));
    await recallDirectly(request, TARGET);
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(TARGET, labels));

    // With two engines it shows the one chosen; the second engine of the mock holds its own layout.
    await setEngineCount(request, 2);
    await page.getByRole('button', { name: 'SuperSource 2', exact: true }).click();
    await expect(page.locator('.live-view-caption')).toContainText('SuperSource 2');
    const second = [boxRecord(0, false), boxRecord(1, false), boxRecord(2, true, 1200, 250, 4), boxRecord(3, true, -1200, 250, 2)];
    await recallDirectly(request, second, 1);
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(second, labels));
    await page.getByRole('button', { name: 'SuperSource 1', exact: true }).click();
    await expect.poll(() => drawnOutlines(page)).toEqual(expectedOutlines(TARGET, labels));
  });

  test('with no switcher to read it says so in words', async ({ page }) => {
    await page.route('**/api/v1/**', (route) => route.abort());
    await page.reload();
    await expect(liveView(page)).toHaveText('No switcher connected');
  });
});
