// The real orvanta-daemon for the Editor's benchmarks: on its fixed loopback port, with a temporary
// presets folder and settings file, answering the benchmark page's origin.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { motionRecord } from '../tests/support/motionFixture.mjs';

export const SERVICE = 'http://127.0.0.1:8090/api/v1';
const editorRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** Starts the service allowing `pageUrl`'s origin; the answer stops it and removes its files. */
export async function startService(pageUrl) {
  const bin = process.env.ORVANTA_BIN_DIR ?? resolve(editorRoot, '..', 'build', 'default', 'bin');
  const executable = join(bin, 'orvanta-daemon');
  if (!existsSync(executable)) throw new Error(`${executable} does not exist: build orvanta-daemon first`);
  const dataDir = mkdtempSync(join(tmpdir(), 'orvanta-bench-daemon-'));
  const child = spawn(executable, [], {
    env: {
      ...process.env,
      ORVANTA_DATA_DIR: join(dataDir, 'presets'),
      ORVANTA_SETTINGS_PATH: join(dataDir, 'settings.json'),
      ORVANTA_PORT: '8090',
      ORVANTA_EXIT_ON_STDIN_CLOSE: '1',
      ORVANTA_HOST: '',
      ORVANTA_COMPANION_LAN_BIND: '127.0.0.1',
      ORVANTA_ALLOWED_ORIGINS: new URL(pageUrl).origin,
    },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  const exited = new Promise((done) => child.once('exit', done));
  await new Promise((ready, failed) => {
    const timer = setTimeout(() => failed(new Error(`orvanta-daemon was not ready within 30 s:\n${output}`)), 30_000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('ORVANTA_DAEMON_READY')) {
        clearTimeout(timer);
        ready();
      }
    });
    child.stderr.on('data', (chunk) => (output += chunk));
    child.once('close', (code, signal) => {
      clearTimeout(timer);
      failed(new Error(`orvanta-daemon ended before it was ready (${code ?? signal}):\n${output}`));
    });
  });
  return async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.stdin.end('shutdown\n');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
    rmSync(dataDir, { recursive: true, force: true });
  };
}

/** A JSON request to the service; throws with its answer unless it succeeds. */
export async function askService(method, path, body) {
  const answer = await fetch(`${SERVICE}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

export function boxRecord(id, enabled, x, y, size, source = id + 1) {
  return { id, enabled, source, x, y, size, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 };
}

export function presetRecord(id, name, boxes, durationMs) {
  return {
    schemaVersion: 1,
    id,
    name,
    createdAt: '2026-03-04T05:06:07.000Z',
    updatedAt: '2026-03-04T05:06:07.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    superSource: { id: 0, boxes },
    // Every box over `durationMs`, with the default easing and the nearest edge in and out.
    motion: motionRecord(boxes, { durationMs }),
  };
}
