import { test, expect, type Page, type Request } from '@playwright/test';
import { closedPort } from '../tests/support/seams';
import { SERVICE_NOT_ANSWERING } from '../src/client/gate';
import { startDaemon, waitUntilPortIsFree, type RunningDaemon } from '../tests/support/daemon';
import { serveBuiltPage, type StaticSite } from './support/built-page';
import { openEditor } from './frame-stage-helpers';

// The connection bar and the Preferences dialog outside the Shell, against the real service. The
// LAN listener is bound to loopback; nothing here is sent beyond this machine.

const SERVICE = 'http://127.0.0.1:8090/api/v1';

let site: StaticSite;
let daemon: RunningDaemon | undefined;
let lanPort: number;

test.beforeAll(async () => {
  site = await serveBuiltPage();
});

test.beforeEach(async () => {
  lanPort = await closedPort();
  daemon = await startDaemon({
    env: {
      ORVANTA_ALLOWED_ORIGINS: site.url.replace(/\/$/, ''),
      ORVANTA_COMPANION_LAN_PORT: String(lanPort),
      ORVANTA_COMPANION_LAN_BIND: '127.0.0.1',
    },
  });
});

test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

test.afterAll(async () => {
  await site?.close();
});

const addressField = (page: Page) => page.getByRole('textbox', { name: 'ATEM IP address' });
const connectButton = (page: Page) => page.getByRole('button', { name: /^Connect(ing)?$/ });
const rateField = (page: Page) => page.getByRole('spinbutton', { name: 'Animation frame rate' });
const indicator = (page: Page) => page.getByRole('region', { name: 'Connection' }).getByRole('status');
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Preferences' });

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Settings' }).click();
  await expect(dialog(page)).toBeVisible();
  await expect(dialog(page).getByRole('heading', { name: /^Companion LAN access: (On|Off)$/ })).toBeVisible();
  await expect(dialog(page).getByRole('combobox', { name: 'SuperSource engines' })).toBeEnabled();
}

function settingsWrites(page: Page): Request[] {
  const seen: Request[] = [];
  page.on('request', (request) => {
    if (request.method() === 'PUT' && new URL(request.url()).pathname === '/api/v1/settings') seen.push(request);
  });
  return seen;
}

test('the bar shows the address, the state of the switcher and the rate as the service keeps them', async ({ page }) => {
  await openEditor(page, site);
  const bar = page.getByRole('region', { name: 'Connection' });
  await expect(indicator(page)).toHaveText('Connected: Mock ATEM');
  await expect(rateField(page)).toHaveValue('30');
  await expect(addressField(page)).toHaveAttribute('placeholder', '192.168.1.100');
  await expect(addressField(page)).toHaveAttribute('maxlength', '15');
  await expect(addressField(page)).toHaveAttribute('inputmode', 'decimal');
  // Left to right: address, Connect, indicator, Settings, rate; the engine switch keeps its place hidden.
  const order = await bar
    .locator('input, button, [role=status]')
    .filter({ visible: true })
    .evaluateAll((nodes) => nodes.map((node) => node.getAttribute('aria-label') ?? node.textContent));
  expect(order).toEqual(['ATEM IP address', 'Connect', 'Connected: Mock ATEM', 'Settings', 'Animation frame rate']);
});

test('Connect waits for an address; Enter in an empty field does nothing', async ({ page }) => {
  const connects: string[] = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/api/v1/connection') connects.push(request.postData() ?? '');
  });
  await openEditor(page, site);
  await expect(connectButton(page)).toBeDisabled();
  await addressField(page).fill('   ');
  await expect(connectButton(page)).toBeDisabled();
  await addressField(page).fill('');
  await addressField(page).press('Enter');
  await page.waitForTimeout(300);
  expect(connects).toEqual([]);
});

test('connecting to 127.0.0.1 says Connecting and the service keeps the address', async ({ page, request }) => {
  await openEditor(page, site);
  await addressField(page).fill('127.0.0.1');
  await addressField(page).press('Enter');
  // Nothing answers the switcher's port on loopback, so the service stays at connecting.
  await expect(indicator(page)).toHaveText('Connecting');
  await expect(connectButton(page)).toHaveText('Connect');
  await expect(page.getByRole('alert')).toHaveCount(0);
  expect((await (await request.get(`${SERVICE}/settings`)).json()).atemHost).toBe('127.0.0.1');
});

test('a switcher that does not answer for 5 s gets a hint naming its address, while the service keeps trying', async ({ page }) => {
  await openEditor(page, site);
  const hint = page.getByRole('region', { name: 'Connection' }).getByRole('note');
  await addressField(page).fill('127.0.0.1');
  const sent = Date.now();
  await addressField(page).press('Enter');
  await expect(indicator(page)).toHaveText('Connecting');
  await expect(hint).toHaveText(
    'No answer from the switcher at 127.0.0.1. Check that it is switched on, that the address is right and that this computer is on the same network. Orvanta keeps trying.',
    { timeout: 30_000 },
  );
  expect(Date.now() - sent).toBeGreaterThanOrEqual(5000);
  await expect(indicator(page)).toHaveText('Connecting');
  await expect(page.getByRole('alert')).toHaveCount(0);
});

test.describe('addresses the service refuses keep their text and show its sentence', () => {
  for (const typed of ['999.1.1.1', '10.0.0.x', ' 127.0.0.1']) {
    test(JSON.stringify(typed), async ({ page, request }) => {
      await openEditor(page, site);
      await addressField(page).fill(typed);
      await connectButton(page).click();
      await expect(page.getByRole('alert')).toContainText('is not an IPv4 address');
      await expect(addressField(page)).toHaveValue(typed);
      await expect(indicator(page)).toHaveText('Connected: Mock ATEM');
      expect((await (await request.get(`${SERVICE}/settings`)).json()).atemHost).toBeUndefined();
    });
  }
});

test('a committed rate of 24 sends the rate alone, once, and the service keeps it', async ({ page, request }) => {
  const writes = settingsWrites(page);
  await openEditor(page, site);
  await rateField(page).fill('24');
  // Typing is not committing.
  await page.waitForTimeout(300);
  expect(writes).toHaveLength(0);
  await rateField(page).press('Enter');
  await expect.poll(() => writes.length).toBe(1);
  await rateField(page).blur();
  await page.waitForTimeout(300);
  expect(writes.map((write) => write.postDataJSON())).toEqual([{ frameRateHz: 24 }]);
  expect((await (await request.get(`${SERVICE}/settings`)).json()).frameRateHz).toBe(24);
  await expect(rateField(page)).toHaveValue('24');
});

test.describe('rates the service refuses stay in the field with its sentence', () => {
  for (const typed of ['0', '61', '24.5']) {
    test(typed, async ({ page, request }) => {
      await openEditor(page, site);
      await rateField(page).fill(typed);
      await rateField(page).blur();
      await expect(page.getByRole('alert')).toHaveText(/The animation rate \(frameRateHz\) must be a whole number from 1 to 60\./);
      await expect(rateField(page)).toHaveValue(typed);
      expect((await (await request.get(`${SERVICE}/settings`)).json()).frameRateHz).toBe(30);
    });
  }
});

test('an emptied rate sends nothing and shows the stored rate again on leaving', async ({ page }) => {
  const writes = settingsWrites(page);
  await openEditor(page, site);
  await expect(rateField(page)).toHaveValue('30');
  await rateField(page).fill('');
  await rateField(page).blur();
  await expect(rateField(page)).toHaveValue('30');
  await page.waitForTimeout(300);
  expect(writes).toHaveLength(0);
});

test('a drag on the rate commits once, at the release', async ({ page }) => {
  const writes = settingsWrites(page);
  await openEditor(page, site);
  await expect(rateField(page)).toHaveValue('30');
  const box = (await rateField(page).boundingBox())!;
  await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2 - 40, { steps: 8 });
  await page.mouse.up();
  await expect.poll(() => writes.length).toBe(1);
  const sent = writes[0]!.postDataJSON().frameRateHz as number;
  expect(sent).toBeGreaterThan(30);
  await expect(rateField(page)).toHaveValue(String(sent));
});

test('Settings opens a modal dialog without the Shell preferences, and Escape and Done close it', async ({ page }) => {
  await openEditor(page, site);
  const connectAt = (await connectButton(page).boundingBox())!;
  await page.getByRole('button', { name: 'Settings' }).focus();
  await openSettings(page);
  const shown = dialog(page);
  await expect(shown).toBeFocused();
  await expect(shown.getByRole('checkbox')).toHaveCount(0);
  await expect(shown.getByRole('button', { name: 'Open Logs Folder' })).toHaveCount(0);
  await expect(shown.getByText('Loading preferences...')).toHaveCount(0);
  // The only Retry would be Companion's, offered without a record; there is one.
  await expect(shown.getByRole('button', { name: 'Retry' })).toHaveCount(0);
  await expect(shown.getByText('Local: port 8090.')).toBeVisible();
  await expect(shown.getByText(`Remote: port ${lanPort}.`)).toBeVisible();
  // Modal: the page behind no longer takes the pointer.
  const hit = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('.connection-bar') !== null, {
    x: connectAt.x + connectAt.width / 2,
    y: connectAt.y + connectAt.height / 2,
  });
  expect(hit).toBe(false);
  await page.keyboard.press('Escape');
  await expect(shown).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Settings' })).toBeFocused();
  await openSettings(page);
  await dialog(page).getByRole('button', { name: 'Done' }).click();
  await expect(dialog(page)).toHaveCount(0);
});

test('two mock engines bring SuperSource 2; one engine clears it', async ({ page, request }) => {
  await openEditor(page, site);
  await openSettings(page);
  const engines = dialog(page).getByRole('combobox', { name: 'SuperSource engines' });
  await expect(engines).toHaveValue('1');
  await engines.selectOption('2');
  await expect(engines).toBeEnabled();
  await expect.poll(async () => (await (await request.get(`${SERVICE}/state`)).json()).superSources.map((s: { id: number }) => s.id)).toEqual([0, 1]);
  expect((await (await request.get(`${SERVICE}/settings`)).json()).mockSuperSourceCount).toBe(2);
  const engineSwitch = page.getByRole('group', { name: 'SuperSource engine' });
  await dialog(page).getByRole('button', { name: 'Done' }).click();
  await expect(engineSwitch).toBeVisible();
  await openSettings(page);
  await engines.selectOption('1');
  await expect(engines).toBeEnabled();
  await expect(engines).toHaveValue('1');
  const state = await (await request.get(`${SERVICE}/state`)).json();
  expect(state.superSources.map((s: { id: number }) => s.id)).toEqual([0]);
  await expect(dialog(page).getByRole('alert')).toHaveCount(0);
  await dialog(page).getByRole('button', { name: 'Done' }).click();
  await expect(engineSwitch).toHaveCount(0);
});

test('Companion LAN access: enable, change the password, disable', async ({ page, request }) => {
  await openEditor(page, site);
  await openSettings(page);
  const shown = dialog(page);
  const password = shown.getByLabel('LAN password (8–128 ASCII characters)');
  const enable = shown.getByRole('button', { name: 'Enable LAN access' });
  await expect(shown.getByRole('heading', { name: 'Companion LAN access: Off' })).toBeVisible();
  await expect(shown.getByText('Trusted networks only: HTTP does not encrypt the password.')).toBeVisible();
  await expect(password).toHaveAttribute('type', 'password');
  await expect(password).toHaveAttribute('autocomplete', 'new-password');
  await password.fill('passwor');
  await expect(enable).toBeDisabled();
  await password.fill('password1');
  await expect(enable).toBeEnabled();
  // Enter in the field presses the button.
  await password.press('Enter');
  await expect(shown.getByRole('heading', { name: 'Companion LAN access: On' })).toBeVisible();
  await expect(shown.getByText(`Remote: port ${lanPort}.`)).toBeVisible();
  await expect(password).toHaveValue('');

  const lan = `http://127.0.0.1:${lanPort}/api/v1/companion/status`;
  const basic = (secret: string) => ({ Authorization: `Basic ${Buffer.from(`companion:${secret}`).toString('base64')}` });
  expect((await request.get(lan)).status()).toBe(401);
  expect((await request.get(lan, { headers: basic('password1') })).status()).toBe(200);

  await password.fill('password2');
  await shown.getByRole('button', { name: 'Change password' }).click();
  await expect(password).toHaveValue('');
  expect((await request.get(lan, { headers: basic('password2') })).status()).toBe(200);

  await shown.getByRole('button', { name: 'Disable LAN access' }).click();
  await expect(shown.getByRole('heading', { name: 'Companion LAN access: Off' })).toBeVisible();
  await expect(shown.getByRole('button', { name: 'Disable LAN access' })).toHaveCount(0);
  await expect
    .poll(() =>
      request.get(lan).then(
        () => 'answered',
        () => 'closed',
      ),
    )
    .toBe('closed');
});

test('a refused password stays typed, the service says why, and nothing else changes', async ({ page }) => {
  await openEditor(page, site);
  await openSettings(page);
  const shown = dialog(page);
  const password = shown.getByLabel('LAN password (8–128 ASCII characters)');
  await password.fill('pässword1');
  await shown.getByRole('button', { name: 'Enable LAN access' }).click();
  await expect(shown.getByRole('alert')).toHaveText(/The LAN password must be 8 to 128 printable ASCII characters/);
  await expect(password).toHaveValue('pässword1');
  await expect(shown.getByRole('heading', { name: 'Companion LAN access: Off' })).toBeVisible();
  // The password is in none of the page's storage, not in its address and not in the document's markup.
  expect(await page.evaluate(() => document.documentElement.outerHTML)).not.toContain('pässword1');
  const kept = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }) + location.href);
  expect(kept).not.toContain('pässword1');
  // Closing keeps what was typed, in memory.
  await shown.getByRole('button', { name: 'Done' }).click();
  await openSettings(page);
  await expect(dialog(page).getByLabel('LAN password (8–128 ASCII characters)')).toHaveValue('pässword1');
});

test('without a service the Companion section is Unavailable and offers Retry, which reads it again', async ({ page }) => {
  await openEditor(page, site);
  await daemon!.stop();
  daemon = undefined;
  await waitUntilPortIsFree(8090);
  await page.getByRole('button', { name: 'Settings' }).click();
  const companion = dialog(page).getByRole('region', { name: /^Companion LAN access/ });
  await expect(companion.getByRole('heading', { name: 'Companion LAN access: Unavailable' })).toBeVisible();
  await expect(companion.getByRole('alert')).toHaveText(SERVICE_NOT_ANSWERING);
  await expect(companion.getByRole('button', { name: 'Enable LAN access' })).toBeDisabled();
  await expect(companion.getByText('Remote: port 8092.')).toBeVisible();
  daemon = await startDaemon({ env: { ORVANTA_ALLOWED_ORIGINS: site.url.replace(/\/$/, '') } });
  await companion.getByRole('button', { name: 'Retry' }).click();
  await expect(companion.getByRole('heading', { name: 'Companion LAN access: Off' })).toBeVisible();
  await expect(companion.getByRole('alert')).toHaveCount(0);
  await expect(companion.getByRole('button', { name: 'Retry' })).toHaveCount(0);
});

test('while a group is busy neither Escape, however often, nor Done closes the dialog', async ({ page }) => {
  // The page reads the LAN access once at start, after its first frame: that read is not the one held.
  const startRead = page.waitForResponse((response) => new URL(response.url()).pathname === '/api/v1/companion/lan');
  await openEditor(page, site);
  await startRead;
  let release!: () => void;
  const held = new Promise<void>((done) => (release = done));
  await page.route('**/api/v1/companion/lan', async (route) => {
    await held;
    await route.continue();
  });
  await page.getByRole('button', { name: 'Settings' }).click();
  const shown = dialog(page);
  await expect(shown.getByRole('heading', { name: 'Companion LAN access: Off' })).toBeVisible();
  await expect(shown.getByRole('button', { name: 'Done' })).toBeDisabled();
  for (let i = 0; i < 3; i += 1) await page.keyboard.press('Escape');
  await expect(shown).toBeVisible();
  release();
  await expect(shown.getByRole('button', { name: 'Done' })).toBeEnabled();
  await page.keyboard.press('Escape');
  await expect(shown).toHaveCount(0);
});
