import { expect, type APIRequestContext, type Locator, type Page } from '@playwright/test';

export const SERVICE = 'http://127.0.0.1:8090/api/v1';

/** A stored box as the service keeps it. */
export function boxRecord(id: number, enabled: boolean, x = 0, size = 400, source = id + 1) {
  return { id, enabled, source, x, y: 0, size, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 };
}

/** Four boxes with box 1 shown at `x`. */
export function layoutAt(x: number, size = 500) {
  return { id: 0, boxes: [boxRecord(0, true, x, size), boxRecord(1, false), boxRecord(2, false), boxRecord(3, false)] };
}

export function presetRecord(id: string, name: string, x: number, members: Record<string, unknown> = {}) {
  return {
    schemaVersion: 1,
    id,
    name,
    createdAt: '2026-03-04T05:06:07.000Z',
    updatedAt: '2026-03-04T05:06:07.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    superSource: layoutAt(x),
    ...members,
  };
}

/** Replaces the service's whole library, in the order given. */
export async function seedPresets(request: APIRequestContext, presets: unknown[]): Promise<void> {
  const answer = await request.put(`${SERVICE}/presets`, { data: { presets } });
  expect(answer.status(), await answer.text()).toBe(200);
}

export async function storedPreset(request: APIRequestContext, id: string) {
  const answer = await request.get(`${SERVICE}/presets/${encodeURIComponent(id)}`);
  expect(answer.status()).toBe(200);
  return answer.json();
}

export function presetRows(page: Page): Locator {
  return page.getByRole('list', { name: 'Preset list' }).getByRole('listitem');
}

export function presetNames(page: Page): Locator {
  return presetRows(page).locator('.preset-name');
}

export function presetsHeading(page: Page): Locator {
  return page.locator('#preset-library-heading');
}

export function activeBar(page: Page): Locator {
  return page.locator('.active-preset-bar');
}

/** The row's name area, which loads the preset on a click. */
export function nameArea(page: Page, name: string): Locator {
  return page.locator('.preset-name-area').and(page.getByRole('button', { name: `Load ${name}`, exact: true }));
}

export async function loadByName(page: Page, name: string): Promise<void> {
  await nameArea(page, name).click();
  await expect(activeBar(page).locator('.active-preset-name')).toHaveText(name);
}

// The time of day in the browser's own format: 14:03:27, or 2:03:27 PM on a 12-hour clock.
export const TIME_OF_DAY = String.raw`\d{1,2}:\d\d:\d\d(?: [AP]M)?`;
export const LAYOUT_NAME = new RegExp(`^Layout ${TIME_OF_DAY}$`);
