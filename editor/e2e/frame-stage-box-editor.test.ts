import { test, expect } from '@playwright/test';
import { centreOf, changedNumber, dragBetween, field, numberIn, openEditorBeforeEachTest } from './frame-stage-helpers';

// The box editor column in the real Chromium, against the real service.

openEditorBeforeEachTest();

test('"1:1" on an uncropped box crops 7000 from each side, and unlinking shows 9 and 9', async ({ page }) => {
  const square = page.getByRole('button', { name: '1:1', exact: true });
  await square.click();
  await expect(field(page, 'Left crop value')).toHaveValue('7000');
  await expect(field(page, 'Right crop value')).toHaveValue('7000');
  await expect(square).toHaveAttribute('aria-pressed', 'true');
  const link = page.getByRole('button', { name: 'Unlock crop aspect ratio' });
  await expect(link).toHaveAttribute('aria-pressed', 'true');
  await expect(link).toHaveAttribute('title', 'Unlock crop aspect ratio');
  // The toggle shows a drawn icon, not a character the font may lack.
  await expect(link.locator('svg')).toBeVisible();
  await expect(link).toHaveText('');
  await link.click();
  await expect(page.getByRole('button', { name: 'Lock crop aspect ratio' })).toHaveAttribute('title', 'Lock crop aspect ratio');
  await expect(field(page, 'Crop aspect width')).toHaveValue('9');
  await expect(field(page, 'Crop aspect height')).toHaveValue('9');
  await expect(square).toHaveAttribute('aria-pressed', 'false');
});

test('typing an aspect width links the aspect and crops both sides', async ({ page }) => {
  await field(page, 'Crop aspect width').fill('4');
  await expect(field(page, 'Left crop value')).toHaveValue('12000');
  await expect(field(page, 'Right crop value')).toHaveValue('12000');
  await expect(page.getByRole('button', { name: 'Unlock crop aspect ratio' })).toBeVisible();
});

test('the visible segment slides the source beneath a box that stays in place', async ({ page }) => {
  await field(page, 'Size value').fill('500');
  await field(page, 'Left crop value').fill('8000');
  await field(page, 'Right crop value').fill('8000');
  await expect(page.getByText('UHD: 1920 x 2160')).toBeVisible();
  await expect(page.getByText('HD: 960 x 1080', { exact: true })).toBeVisible();
  const frame = page.getByRole('group', { name: 'Crop editor' });
  const frameBox = (await frame.boundingBox())!;
  const segment = page.getByRole('button', { name: 'Move cropped segment' });
  const start = await centreOf(segment);
  // About 1000 units to the right.
  await dragBetween(page, start, { x: start.x + frameBox.width / 32, y: start.y });
  const left = await changedNumber(page, 'Left crop value', '8000');
  const right = await numberIn(page, 'Right crop value');
  expect(left + right).toBe(16000);
  expect(left).toBeGreaterThan(8000);
  expect(await numberIn(page, 'X value')).toBe(Math.round((-500 * (left - 8000)) / 10000));
  await expect(page.getByText('UHD: 1920 x 2160')).toBeVisible();
  // Far beyond the frame: the segment stops where the crop runs out, 8000 units from the start.
  const again = await centreOf(segment);
  await dragBetween(page, again, { x: again.x - frameBox.width * 2, y: again.y });
  await expect(field(page, 'Left crop value')).toHaveValue('0');
  await expect(field(page, 'Right crop value')).toHaveValue('16000');
  await expect(field(page, 'X value')).toHaveValue('400');
});

test('a handle drag with a linked aspect keeps the visible width and raises the size', async ({ page }) => {
  await page.getByRole('button', { name: '16:9', exact: true }).click();
  const handle = page.getByRole('button', { name: 'Adjust right crop' });
  const frameBox = (await page.getByRole('group', { name: 'Crop editor' }).boundingBox())!;
  const from = await centreOf(handle);
  await dragBetween(page, from, { x: frameBox.x + frameBox.width * 0.75, y: from.y });
  const right = await changedNumber(page, 'Right crop value', '0');
  expect(right).toBeGreaterThan(6000);
  expect(right).toBeLessThan(10000);
  const size = await numberIn(page, 'Size value');
  // The visible width stays 384 pixels: size × (1 − crops/32000) × 0.96 ≈ 384.
  const left = await numberIn(page, 'Left crop value');
  expect(Math.abs(size * (1 - (left + right) / 32000) - 400)).toBeLessThan(3);
  expect(size).toBeGreaterThan(400);
});

test('the readouts of an uncropped box', async ({ page }) => {
  await expect(page.getByText('UHD: 3840 x 2160')).toBeVisible();
  await expect(page.getByText('HD: 1920 x 1080', { exact: true })).toBeVisible();
});

test('dragging a number field 12 pixels up raises it by two steps, 4 pixels by none', async ({ page }) => {
  const x = field(page, 'X value');
  const at = await centreOf(x);
  await dragBetween(page, at, { x: at.x, y: at.y - 4 }, 4);
  await expect(x).toHaveValue('0');
  await dragBetween(page, at, { x: at.x, y: at.y - 12 }, 6);
  await expect(x).toHaveValue('2');
  await dragBetween(page, at, { x: at.x, y: at.y + 10 }, 5);
  await expect(x).toHaveValue('0');
});

test('disabling the box hides its source field and its Scale & Crop section', async ({ page }) => {
  await expect(page.getByRole('combobox', { name: 'Source' })).toBeVisible();
  await page.getByRole('checkbox', { name: 'Enabled' }).uncheck();
  await expect(page.getByRole('combobox', { name: 'Source' })).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Scale & Crop' })).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Box 1' })).toBeVisible();
});

test('a typed size outside 70..1000 is not stored, and leaving the field shows the stored size', async ({ page }) => {
  const size = field(page, 'Size value');
  await size.fill('0');
  await page.getByRole('button', { name: '1:1', exact: true }).click();
  // Stored at 0 the box would have no width and the aspect lock no crop to compute.
  await expect(field(page, 'Left crop value')).toHaveValue('7000');
  await expect(size).toHaveValue('400');
  await size.fill('1');
  await size.press('0');
  await size.press('0');
  // Typed one digit at a time, 100 passes through 1 and 10, which are not taken; 100 is.
  await field(page, 'X value').focus();
  await expect(size).toHaveValue('100');
  await field(page, 'X value').fill('5000');
  await field(page, 'Y value').focus();
  await expect(field(page, 'X value')).toHaveValue('0');
});
