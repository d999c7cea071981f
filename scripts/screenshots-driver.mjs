// Drives the Shell that scripts/screenshots started: waits for its page over DevTools, seeds a layout
// through the service, sizes the window to the screen with xdotool, and writes PNGs of the X screen.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const SERVICE = 'http://127.0.0.1:8090/api/v1';
const WIDTH = 1280;
const HEIGHT = 800;

function option(name) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`--${name} is missing`);
  return process.argv[at + 1];
}

const devtoolsPort = option('devtools');
const screenFile = option('screen');
const outDir = option('out');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function eventually(what, probe, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    await sleep(200);
  }
  throw new Error(`${what} did not happen within ${seconds} s${last ? `: ${last.message}` : ''}`);
}

/** One DevTools connection to the Editor's page. */
async function connectToPage() {
  const target = await eventually('the Editor page in the Shell', async () => {
    const list = await (await fetch(`http://127.0.0.1:${devtoolsPort}/json/list`)).json();
    return list.find((entry) => entry.type === 'page' && String(entry.url).startsWith('orvanta://app/'));
  });
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((opened, failed) => {
    socket.onopen = opened;
    socket.onerror = () => failed(new Error('the DevTools connection failed'));
  });
  let nextId = 1;
  const waiting = new Map();
  socket.onmessage = (message) => {
    const answer = JSON.parse(String(message.data));
    const pending = waiting.get(answer.id);
    if (!pending) return;
    waiting.delete(answer.id);
    if (answer.error) pending.failed(new Error(answer.error.message));
    else pending.done(answer.result);
  };
  const call = (method, params = {}) =>
    new Promise((done, failed) => {
      const id = nextId++;
      waiting.set(id, { done, failed });
      socket.send(JSON.stringify({ id, method, params }));
    });
  const evaluate = async (expression) => {
    const answer = await call('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) throw new Error(`${expression}: ${answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text}`);
    return answer.result.value;
  };
  return { call, evaluate, close: () => socket.close() };
}

const STAGE_READY =
  "[...document.querySelectorAll('h2')].some((h) => h.textContent === 'Box 1') && " +
  "!!document.querySelector('[data-testid=stage] canvas.upper-canvas')";

function box(id, enabled, source, x, y, size, crop = {}) {
  return { id, enabled, source, x, y, size, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0, ...crop };
}

function preset(id, name, boxes) {
  const at = '2026-01-05T09:30:00.000Z';
  return {
    schemaVersion: 1,
    id,
    name,
    createdAt: at,
    updatedAt: at,
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    superSource: { id: 0, boxes },
  };
}

const LAYOUTS = [
  preset('interview', 'Interview', [
    box(0, true, 1, -800, 100, 520, { cropLeft: 6000, cropRight: 6000 }),
    box(1, true, 2, 800, 100, 520, { cropLeft: 6000, cropRight: 6000 }),
    box(2, true, 3, 0, -620, 300, { cropTop: 2000, cropBottom: 2000 }),
    box(3, false, 4, 0, 0, 400),
  ]),
  preset('quad', 'Quad split', [
    box(0, true, 1, -800, 450, 500),
    box(1, true, 2, 800, 450, 500),
    box(2, true, 3, -800, -450, 500),
    box(3, true, 4, 800, -450, 500),
  ]),
  preset('solo', 'Presenter', [box(0, true, 1, -400, 0, 760, { cropRight: 9000 }), box(1, false, 2, 0, 0, 400), box(2, false, 3, 0, 0, 400), box(3, false, 4, 0, 0, 400)]),
];

async function seedLayouts() {
  const answer = await fetch(`${SERVICE}/presets`, {
    method: 'PUT',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ presets: LAYOUTS }),
  });
  if (answer.status !== 200) throw new Error(`the service refused the layouts: ${answer.status} ${await answer.text()}`);
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

/** The Shell's window, moved to the screen's corner and sized to the whole screen. */
async function fillScreen(page) {
  // The title ends in "Orvanta", with the unsaved mark while the seeded library belongs to no saved show.
  const window = await eventually('a visible Orvanta window', () => xdotool('search', '--onlyvisible', '--name', 'Orvanta[*]?$').split('\n')[0]);
  xdotool('windowmove', window, '0', '0');
  xdotool('windowsize', window, String(WIDTH), String(HEIGHT));
  await eventually('the page to follow the window', async () => (await page.evaluate('window.innerWidth')) === WIDTH);
}

// CRC-32 of PNG chunks.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

function png(width, height, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // truecolour
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

/** The X screen as RGB, from the window dump file Xvfb keeps it in (header fields big-endian). */
function readScreen() {
  const dump = readFileSync(screenFile);
  const field = (index) => dump.readUInt32BE(index * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, redMask, greenMask, blueMask, colours] = [
    field(0), field(4), field(5), field(7), field(11), field(12), field(14), field(15), field(16), field(19),
  ];
  if (bitsPerPixel !== 32) throw new Error(`the screen has ${bitsPerPixel} bits per pixel; 32 are expected`);
  const shift = (mask) => 31 - Math.clz32(mask & -mask);
  const image = headerSize + colours * 12;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = image + y * bytesPerLine + x * 4;
      const pixel = byteOrder === 0 ? dump.readUInt32LE(at) : dump.readUInt32BE(at);
      const to = (y * width + x) * 3;
      rgb[to] = (pixel & redMask) >>> shift(redMask);
      rgb[to + 1] = (pixel & greenMask) >>> shift(greenMask);
      rgb[to + 2] = (pixel & blueMask) >>> shift(blueMask);
    }
  }
  return { width, height, rgb };
}

/**
 * Opens the source drop-down with a real click, as a user would, and waits until its list has painted
 * its entries: the list is a window of its own, which some setups have shown as an empty black box.
 */
async function openSourceList(page) {
  const at = await page.evaluate(
    "(() => { const b = document.querySelector('select[aria-labelledby=source-heading]').getBoundingClientRect();" +
      ' return { x: b.x + b.width / 2, y: b.y + b.height / 2, left: b.x, bottom: b.y + b.height, width: b.width }; })()',
  );
  // The window fills the screen from its corner; the page starts below the menu bar.
  const top = HEIGHT - (await page.evaluate('window.innerHeight'));
  xdotool('mousemove', String(Math.round(at.x)), String(Math.round(at.y + top)));
  xdotool('click', '1');
  // Below the field: the first entries' text, lighter than the list's background.
  const area = { left: Math.round(at.left) + 4, top: Math.round(at.bottom + top) + 4, width: Math.round(at.width) - 8, height: 60 };
  await eventually(
    'the source list to paint its entries',
    () => {
      const screen = readScreen();
      const shades = new Set();
      let lit = 0;
      for (let y = area.top; y < area.top + area.height; y += 1) {
        for (let x = area.left; x < area.left + area.width; x += 1) {
          const i = (y * screen.width + x) * 3;
          const [r, g, b] = [screen.rgb[i], screen.rgb[i + 1], screen.rgb[i + 2]];
          shades.add((r << 16) | (g << 8) | b);
          if (r + g + b > 60) lit += 1;
        }
      }
      return shades.size > 8 && lit > (area.width * area.height) / 2;
    },
    10,
  );
}

/** Waits for the page to draw what it was just asked, then writes the screen. */
async function shoot(page, name) {
  await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))');
  await sleep(400);
  const screen = readScreen();
  const file = join(outDir, name);
  writeFileSync(file, png(screen.width, screen.height, screen.rgb));
  console.log(`screenshots: wrote ${file} (${screen.width} x ${screen.height})`);
}

const click = (selector) => `(() => { const found = document.querySelector(${JSON.stringify(selector)}); if (!found) throw new Error('no ${selector.replace(/'/g, '')}'); found.click(); return true; })()`;

async function main() {
  const page = await connectToPage();
  try {
    await eventually('the stage', () => page.evaluate(STAGE_READY));
    await seedLayouts();
    // The library is read when the page opens.
    await page.call('Page.reload');
    await eventually('the stage after the reload', () => page.evaluate(STAGE_READY));
    await eventually('the seeded library', () => page.evaluate("!!document.querySelector('[aria-label=\"Load Interview\"]')"));
    await fillScreen(page);
    // The pointer waits in the corner, out of the pictures' way.
    xdotool('mousemove', String(WIDTH - 1), String(HEIGHT - 1));
    await page.evaluate(click('[aria-label="Load Interview"]'));
    await eventually('the layout on the stage', async () => (await page.evaluate("document.querySelector('input[aria-label=\"X value\"]').value")) === '-800');
    await shoot(page, 'editor.png');
    // Box 3, its crop and the crop frame in the column.
    await page.evaluate("(() => { const tab = [...document.querySelectorAll('.box-tabs button')].find((b) => b.textContent === '3'); tab.click(); return true; })()");
    await eventually('box 3 in the column', () => page.evaluate("[...document.querySelectorAll('h2')].some((h) => h.textContent === 'Box 3')"));
    await shoot(page, 'box-editor.png');
    await openSourceList(page);
    await shoot(page, 'source-list.png');
  } finally {
    page.close();
  }
}

main().catch((error) => {
  console.error(`screenshots: ${error.message}`);
  process.exit(1);
});
