import { test, expect, type Locator, type Page } from '@playwright/test';
import { centreOf, clickStage, dragBetween, dragOnStage, field, openEditorBeforeEachTest } from './frame-stage-helpers';
import { layoutAt, loadByName, presetRecord, seedPresets } from './presets-helpers';

// The motion controls of the box editor and the stage header, with undo and redo, in the real
// Chromium against the real service.

openEditorBeforeEachTest();

const THUMB = 12;

function button(page: Page, name: string): Locator {
  return page.getByRole('button', { name, exact: true });
}

function timelineWindow(page: Page): Locator {
  return button(page, 'Move transition range');
}

/** Sets box 1's window by typing, end first so that the start is never held back by the end. */
async function typeWindow(page: Page, start: string, end: string): Promise<void> {
  await field(page, 'Box transition end').fill(end);
  await field(page, 'Box transition start').fill(start);
  await expect(field(page, 'Box transition start')).toHaveValue(start);
}

async function expectWindow(page: Page, start: string, end: string): Promise<void> {
  await expect(field(page, 'Box transition start')).toHaveValue(start);
  await expect(field(page, 'Box transition end')).toHaveValue(end);
}

/** Where a slider's thumb sits on screen for a value of 0..1. */
async function thumbAt(slider: Locator, value: number): Promise<{ x: number; y: number }> {
  const box = (await slider.boundingBox())!;
  return { x: box.x + THUMB / 2 + value * (box.width - THUMB), y: box.y + box.height / 2 };
}

test('every motion control of box 1 is there, and disabling the box keeps only the Transition section', async ({ page }) => {
  const actions = page.getByRole('group', { name: 'Canvas actions' });
  for (const name of ['Undo', 'Redo']) {
    await expect(actions.getByRole('button', { name })).toHaveAttribute('title', name);
  }
  const duration = field(page, 'Preset transition duration');
  await expect(duration).toHaveValue('1000');
  await expect(duration).toHaveAttribute('step', '50');
  await expect(duration).toHaveAttribute('min', '0');
  const hideCut = button(page, 'Hide cut');
  await expect(hideCut).toHaveText('Hide cut');
  await expect(hideCut).toHaveAttribute('title', 'Hide cut');
  await expect(hideCut).toHaveAttribute('aria-pressed', 'false');
  await expect(page.getByRole('heading', { name: 'Transition' })).toBeVisible();
  await expectWindow(page, '0.00', '1.00');
  await expect(page.getByRole('status', { name: 'Box transition duration percentage' })).toHaveText('100%');
  await expect(page.getByRole('combobox', { name: 'Box transition easing' }).locator('option')).toHaveText([
    'Quadratic',
    'Bicubic',
    'Quartic',
    'Quintic',
    'Linear',
  ]);
  await expect(page.getByRole('combobox', { name: 'Box transition easing' })).toHaveValue('ease-in-out-cubic');
  await expect(timelineWindow(page)).toBeVisible();
  for (const name of ['Transition start point', 'Transition end point']) {
    const slider = page.getByRole('slider', { name });
    await expect(slider).toHaveAttribute('step', '0.01');
    await expect(slider).toHaveAttribute('max', '1');
  }
  await expect(page.getByText('0 ms', { exact: true })).toBeVisible();
  await expect(page.getByText('Start: 0 ms · End: 1000 ms', { exact: true })).toBeVisible();
  await expect(page.getByText('1000 ms', { exact: true })).toBeVisible();
  await expect(button(page, 'Scale up from zero')).toHaveText('Scale up');
  await expect(button(page, 'Scale up from zero')).toHaveAttribute('title', 'Scale up from zero');
  await expect(button(page, 'Scale down to zero')).toHaveText('Scale down');
  await expect(button(page, 'Scale down to zero')).toHaveAttribute('title', 'Scale down to zero');
  const behaviours = [
    'Top left',
    'Top centre',
    'Top right',
    'Bottom left',
    'Bottom centre',
    'Bottom right',
    'Left centre',
    'Right centre',
    'Left',
    'Right',
    'Top',
    'Bottom',
    'Nearest edge',
    'Nearest corner',
    'Nearest centre',
  ];
  for (const name of ['Entry', 'Exit']) {
    const list = page.getByRole('combobox', { name, exact: true });
    await expect(list.locator('option')).toHaveText(behaviours);
    await expect(list).toHaveValue('nearest-edge');
  }

  await page.getByRole('checkbox', { name: 'Enabled' }).uncheck();
  await expect(hideCut).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Transition' })).toBeVisible();
  await expect(timelineWindow(page)).toBeVisible();
  await expect(page.getByRole('combobox', { name: 'Entry', exact: true })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Scale & Crop' })).toHaveCount(0);
});

test('the times row and the readout follow the fields, and a start typed above the end shows the end', async ({ page }) => {
  await field(page, 'Preset transition duration').fill('2000');
  await typeWindow(page, '0.25', '0.75');
  await expect(page.getByRole('status', { name: 'Box transition duration percentage' })).toHaveText('50%');
  await expect(page.getByText('Start: 500 ms · End: 1500 ms', { exact: true })).toBeVisible();
  await expect(page.getByText('2000 ms', { exact: true })).toBeVisible();
  await field(page, 'Box transition start').fill('0.9');
  await expect(field(page, 'Box transition start')).toHaveValue('0.75');
  await expect(page.getByRole('status', { name: 'Box transition duration percentage' })).toHaveText('0%');
  // Leaving a field writes the stored value with two decimals.
  await field(page, 'Box transition end').fill('0.8');
  await field(page, 'Box transition start').focus();
  await expect(field(page, 'Box transition end')).toHaveValue('0.80');
});

test('values the service would refuse are not stored, and leaving shows the stored value', async ({ page }) => {
  const undo = button(page, 'Undo');
  for (const [name, typed, stored] of [
    ['Box transition start', '1.5', '0.00'],
    ['Box transition start', '-0.1', '0.00'],
    ['Box transition end', '', '1.00'],
    ['Preset transition duration', '-50', '1000'],
    ['Preset transition duration', '3600001', '1000'],
    ['Preset transition duration', '', '1000'],
  ] as const) {
    await field(page, name).fill(typed);
    await page.getByRole('combobox', { name: 'Box transition easing' }).focus();
    await expect(field(page, name)).toHaveValue(stored);
  }
  await expect(undo).toBeDisabled();
  await field(page, 'Preset transition duration').fill('3600000');
  await expect(undo).toBeEnabled();
});

test('dragging the window by a third of the bar moves it as one step, undone and redone whole', async ({ page }) => {
  await typeWindow(page, '0.20', '0.50');
  const window = timelineWindow(page);
  const bar = (await window.locator('..').boundingBox())!;
  const from = await centreOf(window);
  await dragBetween(page, from, { x: from.x + bar.width / 3, y: from.y }, 12);
  await expectWindow(page, '0.53', '0.83');
  await button(page, 'Undo').click();
  await expectWindow(page, '0.20', '0.50');
  await button(page, 'Redo').click();
  await expectWindow(page, '0.53', '0.83');
  // Far past the bar's end the window stops there, keeping its width.
  const again = await centreOf(window);
  await dragBetween(page, again, { x: again.x + bar.width * 2, y: again.y }, 8);
  await expectWindow(page, '0.70', '1.00');
});

test('a thumb drag is one step, and a press on the bar away from the thumbs moves nothing', async ({ page }) => {
  await typeWindow(page, '0.20', '0.50');
  const end = page.getByRole('slider', { name: 'Transition end point' });
  await dragBetween(page, await thumbAt(end, 0.5), await thumbAt(end, 0.8), 10);
  await expectWindow(page, '0.20', '0.80');
  await button(page, 'Undo').click();
  await expectWindow(page, '0.20', '0.50');

  const barBox = (await timelineWindow(page).locator('..').boundingBox())!;
  await page.mouse.click(barBox.x + barBox.width * 0.9, barBox.y + barBox.height / 2);
  await page.mouse.click(barBox.x + barBox.width * 0.05, barBox.y + barBox.height / 2);
  await expectWindow(page, '0.20', '0.50');
  await expect(button(page, 'Redo')).toBeEnabled();
});

test('with the window focused, Left and Right move it a hundredth per key, one step each', async ({ page }) => {
  await typeWindow(page, '0.20', '0.50');
  await timelineWindow(page).focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  await expectWindow(page, '0.21', '0.51');
  // The keys belong to the window, not to the box on the stage.
  await expect(field(page, 'X value')).toHaveValue('0');
  await button(page, 'Undo').click();
  await expectWindow(page, '0.22', '0.52');
});

test('the toggles and the drop-downs change their state, each undone in one step', async ({ page }) => {
  const undo = button(page, 'Undo');
  for (const name of ['Hide cut', 'Scale up from zero', 'Scale down to zero']) {
    const toggle = button(page, name);
    await toggle.click();
    await expect(toggle).toHaveAttribute('aria-pressed', 'true');
    await undo.click();
    await expect(toggle).toHaveAttribute('aria-pressed', 'false');
    await expect(undo).toBeDisabled();
  }
  for (const [name, choice, label, before] of [
    ['Entry', 'top-left', 'Top left', 'nearest-edge'],
    ['Exit', 'bottom', 'Bottom', 'nearest-edge'],
    ['Box transition easing', 'linear', 'Linear', 'ease-in-out-cubic'],
  ] as const) {
    const list = page.getByRole('combobox', { name, exact: true });
    await list.selectOption({ label });
    await expect(list).toHaveValue(choice);
    await undo.click();
    await expect(list).toHaveValue(before);
    await expect(undo).toBeDisabled();
  }
  // The linear curve fills the window flat.
  await page.getByRole('combobox', { name: 'Box transition easing' }).selectOption({ label: 'Linear' });
  await expect(timelineWindow(page)).toHaveCSS('background-image', 'none');
  await expect(timelineWindow(page)).toHaveCSS('background-color', 'rgba(247, 200, 92, 0.3)');
});

test('dragging the duration field 12 pixels up raises it by 100, 4 pixels not at all', async ({ page }) => {
  const duration = field(page, 'Preset transition duration');
  const at = await centreOf(duration);
  await dragBetween(page, at, { x: at.x, y: at.y - 4 }, 4);
  await expect(duration).toHaveValue('1000');
  await dragBetween(page, at, { x: at.x, y: at.y - 12 }, 6);
  await expect(duration).toHaveValue('1100');
  await button(page, 'Undo').click();
  await expect(duration).toHaveValue('1000');
  await expect(button(page, 'Undo')).toBeDisabled();
  // A step of 0.01 writes two decimals.
  const start = field(page, 'Box transition start');
  const from = await centreOf(start);
  await dragBetween(page, from, { x: from.x, y: from.y - 15 }, 5);
  await expect(start).toHaveValue('0.03');
});

test.describe('Undo and Redo', () => {
  test('start disabled, follow a stage drag, and work with no box selected', async ({ page }) => {
    const undo = button(page, 'Undo');
    const redo = button(page, 'Redo');
    await expect(undo).toBeDisabled();
    await expect(redo).toBeDisabled();
    // The grid and the selection are not edits.
    await page.getByRole('button', { name: 'Square grid' }).click();
    await page.getByRole('button', { name: '2', exact: true }).click();
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(undo).toBeDisabled();
    await expect(redo).toBeDisabled();

    await dragOnStage(page, [480, 270], [600, 330]);
    await expect(field(page, 'X value')).not.toHaveValue('0');
    await expect(undo).toBeEnabled();
    await clickStage(page, 40, 40);
    await expect(page.getByRole('heading', { name: 'No selection' })).toBeVisible();
    await undo.click();
    await expect(undo).toBeDisabled();
    await expect(redo).toBeEnabled();
    await expect(page.getByRole('heading', { name: 'No selection' })).toBeVisible();
    await page.getByRole('button', { name: '1', exact: true }).click();
    await expect(field(page, 'X value')).toHaveValue('0');
    await expect(field(page, 'Y value')).toHaveValue('0');

    await field(page, 'Preset transition duration').fill('1200');
    await expect(redo).toBeDisabled();
    await expect(undo).toBeEnabled();
  });

  test('typing into the duration field makes one step per keystroke that changed the value', async ({ page }) => {
    const duration = field(page, 'Preset transition duration');
    const undo = button(page, 'Undo');
    await duration.click();
    await duration.press('Control+a');
    await page.keyboard.type('1500');
    await expect(duration).toHaveValue('1500');
    for (const value of ['150', '15', '1', '1000']) {
      await undo.click();
      await expect(duration).toHaveValue(value);
    }
    await expect(undo).toBeDisabled();
  });
});

test('a stored window reaching past the move shows its values, is drawn clipped, and a drag brings it within the bar', async ({ page, request }) => {
  const layout = layoutAt(0);
  const motion = {
    masterDurationMs: 1000,
    boxes: layout.boxes.map((box, i) => ({
      entry: box,
      live: box,
      exit: box,
      // Box 1 starts halfway and lasts the whole move: its window ends at 1.5.
      ...(i === 0 ? { delayMs: 500, durationMs: 1000 } : {}),
    })),
  };
  await seedPresets(request, [presetRecord('wide', 'Wide window', 0, { motion })]);
  await page.reload();
  await loadByName(page, 'Wide window');
  await expectWindow(page, '0.50', '1.50');
  await expect(page.getByRole('status', { name: 'Box transition duration percentage' })).toHaveText('100%');
  await expect(page.getByText('Start: 500 ms · End: 1500 ms', { exact: true })).toBeVisible();

  const window = timelineWindow(page);
  const bar = (await window.locator('..').boundingBox())!;
  const drawn = (await window.boundingBox())!;
  expect(Math.abs(drawn.x - (bar.x + bar.width / 2))).toBeLessThan(3);
  expect(Math.abs(drawn.x + drawn.width - (bar.x + bar.width))).toBeLessThan(3);

  const from = await centreOf(window);
  await dragBetween(page, from, { x: from.x - bar.width / 10, y: from.y }, 6);
  await expectWindow(page, '0.40', '0.90');
  await dragBetween(page, await centreOf(window), { x: from.x - bar.width * 2, y: from.y }, 6);
  await expectWindow(page, '0.00', '0.50');
});
