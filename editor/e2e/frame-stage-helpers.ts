import { test, expect, type Locator, type Page } from '@playwright/test';
import { startDaemon, type RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';

export const STAGE = { width: 960, height: 540 } as const;

/** The real service on the Editor's fixed address, answering the test site's origin. */
export function startServiceFor(site: StaticSite): Promise<RunningDaemon> {
  return startDaemon({ env: { ORVANTA_ALLOWED_ORIGINS: site.url.replace(/\/$/, '') } });
}

export async function openEditor(page: Page, site: StaticSite): Promise<void> {
  await page.goto(site.url);
  await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
  await expect(stageSurface(page)).toBeVisible();
}

/**
 * For the calling test file: the built page and one real service for all its tests, and a freshly
 * opened Editor before each test.
 */
export function openEditorBeforeEachTest(): void {
  const served = servePageAndServiceForFile();

  test.beforeEach(async ({ page }) => {
    await openEditor(page, served.site);
  });
}

/**
 * For the calling test file: the built page and one real service for all its tests, started before
 * the first and stopped after the last. The site is there once the file's tests run.
 */
export function servePageAndServiceForFile(): { readonly site: StaticSite } {
  let site: StaticSite | undefined;
  let daemon: RunningDaemon | undefined;

  test.beforeAll(async () => {
    site = await serveBuiltPage();
    daemon = await startServiceFor(site);
  });

  test.afterAll(async () => {
    await daemon?.stop();
    await site?.close();
  });

  return {
    get site(): StaticSite {
      if (!site) throw new Error("the test site is served only while the file's tests run");
      return site;
    },
  };
}

/** Fabric's upper canvas takes the pointer; the lower one only draws. */
export function stageSurface(page: Page): Locator {
  return page.getByTestId('stage').locator('canvas.upper-canvas');
}

/** Screen position of a point given in stage pixels. */
export async function onStage(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const box = await stageSurface(page).boundingBox();
  if (!box) throw new Error('the stage is not on screen');
  return { x: box.x + (x * box.width) / STAGE.width, y: box.y + (y * box.height) / STAGE.height };
}

/**
 * Shows the stage at 960 CSS pixels, one device pixel per stage pixel, so drawn edges can be read
 * exactly; at other sizes an edge falls inside a device pixel and blends.
 */
export async function showStageAtStageSize(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.getByTestId('stage').evaluate((holder: HTMLElement) => {
    holder.style.maxWidth = 'none';
    holder.style.width = '962px';
    // Its own width, not what the room beside the live view would give it.
    holder.style.flex = 'none';
  });
  await expect
    .poll(() => page.evaluate(() => document.querySelector<HTMLCanvasElement>('[data-testid=stage] canvas.lower-canvas')!.width))
    .toBe(STAGE.width);
}

export async function clickStage(page: Page, x: number, y: number): Promise<void> {
  const at = await onStage(page, x, y);
  await page.mouse.click(at.x, at.y);
}

/** Press at one stage point, move to another in small steps, release. */
export async function dragOnStage(page: Page, from: [number, number], to: [number, number], steps = 12): Promise<void> {
  const start = await onStage(page, ...from);
  const end = await onStage(page, ...to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps });
  await page.mouse.up();
}

export async function dragBetween(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, steps = 10) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

export function field(page: Page, name: string): Locator {
  return page.getByRole('spinbutton', { name, exact: true });
}

export async function numberIn(page: Page, name: string): Promise<number> {
  return Number(await field(page, name).inputValue());
}

/**
 * The field's number once it no longer reads `before`: a pointer release reaches the page before
 * the fields show its result, so reading at once may still see the old value.
 */
export async function changedNumber(page: Page, name: string, before: string): Promise<number> {
  await expect(field(page, name)).not.toHaveValue(before);
  return numberIn(page, name);
}

/** Keys must reach the window, not a control that kept the focus. */
export async function blurControls(page: Page): Promise<void> {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
}

/** Where to point at a control, scrolled into view first: the box editor's column is taller than the window. */
export async function centreOf(locator: Locator): Promise<{ x: number; y: number }> {
  await locator.scrollIntoViewIfNeeded();
  const box = await locator.boundingBox();
  if (!box) throw new Error('not on screen');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
