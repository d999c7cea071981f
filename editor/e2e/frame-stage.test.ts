import { test, expect, type Page } from '@playwright/test';
import {
  blurControls,
  changedNumber,
  clickStage,
  dragOnStage,
  field,
  numberIn,
  openEditorBeforeEachTest,
  showStageAtStageSize,
} from './frame-stage-helpers';

// The stage in the real Chromium, the built page outside the Shell and the real service behind it.
// Box 1 starts at x 0, y 0, size 400: its visible part is left 288, top 162, 384 × 216 stage pixels,
// and the default 16:9 grid has 60 × 33.75 pixel cells.

openEditorBeforeEachTest();

/** Colours of the drawn stage at points given in stage pixels. */
async function coloursAt(page: Page, points: [number, number][]): Promise<string[]> {
  return page.evaluate((at) => {
    const canvas = document.querySelector<HTMLCanvasElement>('[data-testid=stage] canvas.lower-canvas')!;
    const context = canvas.getContext('2d')!;
    const scale = canvas.width / 960;
    return at.map(([x, y]) => {
      const [r, g, b] = context.getImageData(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale), 1, 1).data;
      return `rgb(${r}, ${g}, ${b})`;
    });
  }, points);
}

test.describe('selection', () => {
  test('starts with box 1 selected and its editor shown', async ({ page }) => {
    await expect(page).toHaveTitle('Orvanta - Milestone 0');
    const workspace = page.getByRole('main', { name: 'ATEM SuperSource canvas prototype' });
    await expect(workspace.getByRole('heading', { name: 'Box 1' })).toBeVisible();
    await expect(page.getByRole('button', { name: '1', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await expect(page.getByRole('checkbox', { name: 'Enabled' })).toBeChecked();
    await expect(field(page, 'Size value')).toHaveValue('400');
  });

  test('a click on an empty part of the stage selects nothing', async ({ page }) => {
    await clickStage(page, 40, 40);
    await expect(page.getByRole('heading', { name: 'No selection' })).toBeVisible();
    await expect(page.getByRole('checkbox', { name: 'Enabled' })).toHaveCount(0);
    await expect(page.getByRole('button', { name: '4', exact: true })).toBeVisible();
  });

  test('repeated clicks walk through overlapping boxes, and a new spot starts again at box 1', async ({ page }) => {
    await page.getByRole('button', { name: '3', exact: true }).click();
    await page.getByRole('checkbox', { name: 'Enabled' }).check();
    const sequence: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      await clickStage(page, 480, 270);
      sequence.push((await page.locator('.box-editor').getByRole('heading', { level: 2 }).textContent()) ?? '');
    }
    expect(sequence).toEqual(['Box 1', 'Box 3', 'Box 1']);
    await clickStage(page, 480, 270);
    await expect(page.getByRole('heading', { name: 'Box 3' })).toBeVisible();
    await clickStage(page, 40, 40);
    await clickStage(page, 480, 270);
    await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
  });
});

test.describe('drawing', () => {
  test("the outline's outer edge is the visible part's edge", async ({ page }) => {
    // Nothing selected, so no selection border or handle covers the outline. Box 1's visible part
    // spans 288..672 across and 162..378 down; row 250 and column 400 cross no grid line.
    await showStageAtStageSize(page);
    await clickStage(page, 40, 40);
    await expect(page.getByRole('heading', { name: 'No selection' })).toBeVisible();
    const background = 'rgb(12, 21, 29)';
    const outline = 'rgb(139, 94, 60)';
    // The drawing follows within a frame of the change.
    await expect
      .poll(() =>
        coloursAt(
          page,
          [287, 288, 289, 290, 669, 670, 671, 672].map((x) => [x, 250]),
        ),
      )
      .toEqual([background, outline, outline, outline, outline, outline, outline, background]);
    await expect
      .poll(() =>
        coloursAt(
          page,
          [161, 162, 164, 375, 377, 378].map((y) => [400, y]),
        ),
      )
      .toEqual([background, outline, outline, outline, outline, background]);
  });
});

test.describe('dragging and resizing', () => {
  test('a drag with snapping lands on the grid and the position fields follow', async ({ page }) => {
    // Moved by (37, 23) the box would be at left 325, top 185; its right edge (709) is nearer a
    // line (720) than its left, its bottom (401) nearer one (405) than its top.
    await dragOnStage(page, [480, 270], [517, 293]);
    await expect(field(page, 'X value')).toHaveValue('160');
    await expect(field(page, 'Y value')).toHaveValue('-90');
    await expect(field(page, 'Size value')).toHaveValue('400');
  });

  test('a press that moves less than 4 pixels is a click and leaves the box where it is', async ({ page }) => {
    await dragOnStage(page, [480, 270], [482, 272], 3);
    await expect(field(page, 'X value')).toHaveValue('0');
    await expect(field(page, 'Y value')).toHaveValue('0');
  });

  test('a drag that starts on a box other than the selected one moves nothing and selects that box', async ({ page }) => {
    // Box 2 goes to x 1000 (visible 588..972 across), so a press at 900 hits it alone.
    await page.getByRole('button', { name: '2', exact: true }).click();
    await page.getByRole('checkbox', { name: 'Enabled' }).check();
    await field(page, 'X value').fill('1000');
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
    await dragOnStage(page, [900, 270], [800, 320]);
    await expect(page.getByRole('heading', { name: 'Box 2' })).toBeVisible();
    await expect(field(page, 'X value')).toHaveValue('1000');
    await expect(field(page, 'Y value')).toHaveValue('0');
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(field(page, 'X value')).toHaveValue('0');
  });

  test('without snapping a drag follows the pointer', async ({ page }) => {
    await page.getByRole('checkbox', { name: 'Snap' }).uncheck();
    await dragOnStage(page, [480, 270], [510, 240]);
    // 30 pixels are 100 units across and down; the screen's own pixels are a few units coarser.
    expect(Math.abs((await changedNumber(page, 'X value', '0')) - 100)).toBeLessThanOrEqual(5);
    expect(Math.abs((await numberIn(page, 'Y value')) - 100)).toBeLessThanOrEqual(5);
  });

  test('a corner resize changes the size and ends with a moving edge on the grid', async ({ page }) => {
    await dragOnStage(page, [672, 378], [740, 410]);
    const size = await changedNumber(page, 'Size value', '400');
    expect(size).toBeGreaterThan(400);
    expect(size).toBeLessThanOrEqual(1000);
    // The top left corner stays at 288, 162; the right or the bottom edge lies on a grid line.
    const x = await numberIn(page, 'X value');
    const y = await numberIn(page, 'Y value');
    const width = (size / 1000) * 960;
    const height = (size / 1000) * 540;
    const left = 480 + (x / 1600) * 480 - width / 2;
    const top = 270 - (y / 900) * 270 - height / 2;
    expect(Math.abs(left - 288)).toBeLessThan(2);
    expect(Math.abs(top - 162)).toBeLessThan(2);
    const offGrid = (value: number, cell: number) => Math.abs(value - Math.round(value / cell) * cell);
    expect(Math.min(offGrid(left + width, 60), offGrid(top + height, 33.75))).toBeLessThan(2);
  });
});

test.describe('cropping from the stage', () => {
  test('the left handle crops in grid steps and does nothing beyond the uncropped edge', async ({ page }) => {
    await dragOnStage(page, [289.5, 270], [250, 270]);
    await expect(field(page, 'Left crop value')).toHaveValue('0');
    // 350 snaps to the line at 360: 72 of the box's 384 pixels.
    await dragOnStage(page, [289.5, 270], [350, 270]);
    await expect(field(page, 'Left crop value')).toHaveValue('6000');
    await expect(field(page, 'X value')).toHaveValue('0');
    await expect(field(page, 'Size value')).toHaveValue('400');
    await expect(field(page, 'Crop aspect width')).toHaveValue('13');
  });
});

test.describe('keyboard', () => {
  test('arrows move by a grid cell with snapping and by a pixel without', async ({ page }) => {
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    // Left 288 goes to the line at 300 plus one cell; top 162 goes to the line at 168.75.
    await expect(field(page, 'X value')).toHaveValue('240');
    await expect(field(page, 'Y value')).toHaveValue('-22');
    await page.getByRole('checkbox', { name: 'Snap' }).uncheck();
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    await expect(field(page, 'X value')).toHaveValue('243');
    await page.keyboard.press('ArrowUp');
    await expect(field(page, 'Y value')).toHaveValue('-19');
  });

  test('keys aimed at a button stay there, and Control-Z undoes the last edit', async ({ page }) => {
    // The edit comes from the stage, so the browser's own undo of typed text plays no part.
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    await expect(field(page, 'X value')).toHaveValue('240');
    const tab = page.getByRole('button', { name: '1', exact: true });
    await tab.focus();
    await tab.press('ArrowRight');
    await tab.press('Control+z');
    await expect(field(page, 'X value')).toHaveValue('240');
    await blurControls(page);
    await page.keyboard.press('Control+z');
    await expect(field(page, 'X value')).toHaveValue('0');
    await page.keyboard.press('Control+Shift+Z');
    await expect(field(page, 'X value')).toHaveValue('240');
  });

  test('no key reaches a box while none is selected', async ({ page }) => {
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    await clickStage(page, 40, 40);
    await page.keyboard.press('Control+z');
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(field(page, 'X value')).toHaveValue('240');
  });
});

test.describe('a disabled box', () => {
  test('is not drawn, yet the arrow keys still move it', async ({ page }) => {
    await page.getByRole('checkbox', { name: 'Enabled' }).uncheck();
    await expect(page.getByRole('heading', { name: 'Scale & Crop' })).toHaveCount(0);
    // Box 1's outline would be at 288; with the box hidden the stage shows its background there.
    // The drawing follows within a frame of the change.
    await expect
      .poll(() =>
        coloursAt(page, [
          [288, 250],
          [470, 250],
        ]),
      )
      .toEqual(['rgb(12, 21, 29)', 'rgb(12, 21, 29)']);
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    await page.getByRole('checkbox', { name: 'Enabled' }).check();
    await expect(field(page, 'X value')).toHaveValue('240');
    await expect(field(page, 'Y value')).toHaveValue('-22');
  });
});

test.describe('grid controls', () => {
  test('the two grid buttons and the subdivisions slider follow the grid in use', async ({ page }) => {
    const square = page.getByRole('button', { name: 'Square grid' });
    const widescreen = page.getByRole('button', { name: '16:9 grid' });
    const slider = page.getByRole('slider', { name: 'Grid subdivisions' });
    await expect(widescreen).toHaveAttribute('aria-pressed', 'true');
    await expect(slider).toHaveAttribute('min', '6');
    await square.click();
    await expect(square).toHaveAttribute('aria-pressed', 'true');
    await expect(widescreen).toHaveAttribute('aria-pressed', 'false');
    await expect(slider).toHaveAttribute('min', '16');
    await expect(slider).toHaveAttribute('step', '16');
    await slider.fill('32');
    await expect(slider).toHaveValue('32');
    // 32 square cells are 30 pixels wide: Right takes left 288 to the line at 300 and one cell on.
    await blurControls(page);
    await page.keyboard.press('ArrowRight');
    await expect(field(page, 'X value')).toHaveValue('140');
  });
});
