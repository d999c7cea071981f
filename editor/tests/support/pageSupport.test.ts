import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BROWSER_NAMES, browserLaunchOptions, browserOnPath } from './browser.mjs';
import { ISOLATION_HEADERS, serveFolder, type StaticSite } from './staticServer.mjs';

// The browser finder and the static server are shared by the browser tests and the benchmarks, which
// differ in what they ask of them; each behaviour either side relies on is checked here.

let scratch: string;

beforeAll(() => {
  scratch = mkdtempSync(join(tmpdir(), 'orvanta-page-support-'));
});

afterAll(() => rmSync(scratch, { recursive: true, force: true }));

/** The folder `dir` holding the given files, executable or not. */
function folder(dir: string, files: Record<string, 'executable' | 'plain'>): string {
  mkdirSync(dir, { recursive: true });
  for (const [file, kind] of Object.entries(files)) {
    writeFileSync(join(dir, file), '#!/bin/sh\n');
    chmodSync(join(dir, file), kind === 'executable' ? 0o755 : 0o644);
  }
  return dir;
}

describe('the browser on PATH', () => {
  it.each([
    [
      'a later folder when the first has none',
      [
        ['empty', {}],
        ['has', { chromium: 'executable' }],
      ],
      'has/chromium',
    ],
    ['the first name in a folder holding two', [['both', { 'google-chrome': 'executable', chromium: 'executable' }]], 'both/chromium'],
    [
      'folder order before name order',
      [
        ['chrome', { 'google-chrome-stable': 'executable' }],
        ['later', { chromium: 'executable' }],
      ],
      'chrome/google-chrome-stable',
    ],
    [
      'past a file that cannot be run',
      [
        ['plain', { chromium: 'plain' }],
        ['runs', { 'chromium-browser': 'executable' }],
      ],
      'runs/chromium-browser',
    ],
  ] as const)('is found in %s', (_case, folders, expected) => {
    const base = mkdtempSync(join(scratch, 'path-'));
    const dirs = folders.map(([name, files]) => folder(join(base, name), files));
    // Empty entries, as a PATH with a stray separator has, are passed over.
    expect(browserOnPath(['', ...dirs, ''].join(delimiter))).toBe(join(base, expected));
  });

  it('names every candidate when there is none', () => {
    const empty = folder(join(scratch, 'none'), { chromium: 'plain' });
    expect(() => browserOnPath(empty)).toThrow(`No Chromium found on PATH (looked for ${BROWSER_NAMES.join(', ')})`);
    expect(() => browserOnPath('')).toThrow('No Chromium found on PATH');
  });

  it('is launched sandboxed except as root', () => {
    const dir = folder(join(scratch, 'launch'), { chromium: 'executable' });
    expect(browserLaunchOptions(dir)).toEqual({ executablePath: join(dir, 'chromium'), chromiumSandbox: process.getuid?.() !== 0 });
  });
});

describe('the static server', () => {
  let root: string;
  let plain: StaticSite;
  let isolated: StaticSite;

  beforeAll(async () => {
    root = join(scratch, 'site');
    mkdirSync(join(root, 'editor', 'assets'), { recursive: true });
    const files: Record<string, string> = {
      'index.html': '<p>root</p>',
      'editor/index.html': '<p>editor</p>',
      'editor/assets/index.js': 'void 0;',
      'editor/assets/a b.css': 'p {}',
      'editor/assets/icon.svg': '<svg/>',
      'editor/assets/data.json': '{}',
      'editor/assets/shot.png': 'png',
      'editor/assets/font.woff2': 'font',
    };
    for (const [name, body] of Object.entries(files)) writeFileSync(join(root, name), body);
    plain = await serveFolder(root);
    isolated = await serveFolder(root, { isolated: true });
  });

  afterAll(async () => {
    await plain?.close();
    await isolated?.close();
  });

  it('answers on loopback at a folder address', () => {
    expect(plain.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/);
    expect(isolated.url).not.toBe(plain.url);
  });

  it.each([
    ['', 200, 'text/html; charset=utf-8', '<p>root</p>'],
    ['editor/', 200, 'text/html; charset=utf-8', '<p>editor</p>'],
    ['editor/assets/index.js', 200, 'text/javascript; charset=utf-8', 'void 0;'],
    ['editor/assets/a%20b.css', 200, 'text/css; charset=utf-8', 'p {}'],
    ['editor/assets/icon.svg', 200, 'image/svg+xml', '<svg/>'],
    ['editor/assets/data.json', 200, 'application/json', '{}'],
    ['editor/assets/shot.png', 200, 'image/png', 'png'],
    ['editor/assets/font.woff2', 200, 'application/octet-stream', 'font'],
    ['editor/missing.js', 404, null, ''],
    ['editor', 404, null, ''],
    ['..%2f..%2f..%2fetc%2fpasswd', 403, null, ''],
    ['%E0%A4%A', 400, null, ''],
  ] as const)('answers /%s with %i and its type', async (path, status, type, body) => {
    const answer = await fetch(`${plain.url}${path}`);
    expect(answer.status).toBe(status);
    expect(answer.headers.get('content-type')).toBe(type);
    expect(await answer.text()).toBe(body);
  });

  it('serves cross-origin isolated only when asked', async () => {
    const names = Object.keys(ISOLATION_HEADERS);
    expect(names).toEqual(['cross-origin-opener-policy', 'cross-origin-embedder-policy']);
    const without = await fetch(`${plain.url}editor/`);
    const withThem = await fetch(`${isolated.url}editor/`);
    for (const name of names) {
      expect(without.headers.get(name)).toBeNull();
      expect(withThem.headers.get(name)).toBe(ISOLATION_HEADERS[name]);
    }
    expect(await withThem.text()).toBe('<p>editor</p>');
  });

  it('stops answering once closed', async () => {
    const site = await serveFolder(root);
    expect((await fetch(site.url)).status).toBe(200);
    await site.close();
    await expect(fetch(site.url)).rejects.toThrow();
  });
});
