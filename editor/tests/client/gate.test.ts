import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { createServiceClient, isNetworkFailure, OFFLINE_PRESETS_KEY, readServiceError, timeoutMessage, type ServiceClient } from '../../src/client';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';
import { closedPort, fetchToPort, MemoryStorage, recordingFetch, standInBridge } from '../support/seams';

const superSource = buildSuperSourceRecord(defaultPoses());
const GATE_MESSAGE = 'The background service is not running.';

let port: number;
beforeAll(async () => {
  port = await closedPort();
});

const everyOperation: [string, (c: ServiceClient) => Promise<{ ok: boolean }>][] = [
  ['getServiceStatus', (c) => c.getServiceStatus()],
  ['getCompanionStatus', (c) => c.getCompanionStatus()],
  ['reportEditorSelection', (c) => c.reportEditorSelection(null)],
  ['getServiceSettings', (c) => c.getServiceSettings()],
  ['putServiceSettings', (c) => c.putServiceSettings({ frameRateHz: 30 })],
  ['connectAtem', (c) => c.connectAtem('10.0.0.1')],
  ['getSwitcherState', (c) => c.getSwitcherState()],
  ['listPresets', (c) => c.listPresets()],
  ['getPresetsSetAside', (c) => c.getPresetsSetAside()],
  ['getPreset', (c) => c.getPreset('a')],
  ['createPreset', (c) => c.createPreset({ name: 'x', superSource })],
  ['updatePreset', (c) => c.updatePreset('a', { name: 'x', superSource })],
  ['deletePreset', (c) => c.deletePreset('a')],
  ['replaceAllPresets', (c) => c.replaceAllPresets([])],
  ['capturePreset', (c) => c.capturePreset({ name: 'x' })],
  ['recallPreset', (c) => c.recallPreset({ presetId: null, superSource })],
  ['getCompanionLan', (c) => c.getCompanionLan()],
  ['putCompanionLan', (c) => c.putCompanionLan(true, 'password')],
];

describe('the gate inside the Shell', () => {
  it.each(everyOperation)('%s fails with the Shell\u2019s message, sends nothing and leaves the store', async (_name, operation) => {
    const storage = new MemoryStorage();
    storage.values.set(OFFLINE_PRESETS_KEY, '[{"id":"a","name":"kept","superSource":{"id":0,"boxes":[]}}]');
    const { bridge, commands } = standInBridge(() => Promise.reject(GATE_MESSAGE));
    const recorder = recordingFetch(fetchToPort(port));
    const client = createServiceClient({ fetch: recorder.fetch, bridge: () => bridge, storage: () => storage });
    expect(await operation(client)).toEqual({ ok: false, error: GATE_MESSAGE });
    expect(commands).toEqual(['check_daemon']);
    expect(recorder.calls).toEqual([]);
    expect(storage.writes).toBe(0);
  });

  it('is asked anew for every request', async () => {
    let answers = 0;
    const { bridge, commands } = standInBridge(async () => {
      answers += 1;
      if (answers > 1) throw new Error('stopped');
      return null;
    });
    const client = createServiceClient({ fetch: fetchToPort(port), bridge: () => bridge, storage: () => new MemoryStorage() });
    expect((await client.listPresets()).ok).toBe(true);
    expect(await client.listPresets()).toEqual({ ok: false, error: 'stopped' });
    expect(commands).toEqual(['check_daemon', 'check_daemon']);
  });

  it('is skipped outside the Shell', async () => {
    const recorder = recordingFetch(fetchToPort(port));
    const client = createServiceClient({ fetch: recorder.fetch, bridge: () => undefined, storage: () => new MemoryStorage() });
    await client.getServiceStatus();
    expect(recorder.calls.map((c) => c.url)).toEqual(['http://127.0.0.1:8090/api/v1/status']);
  });
});

describe('the selection report\u2019s limit', () => {
  let silent: Server;
  let silentPort: number;
  beforeAll(async () => {
    // Accepts requests and never answers them: a service that hangs.
    silent = createServer(() => undefined);
    await new Promise<void>((done) => silent.listen(0, '127.0.0.1', done));
    silentPort = (silent.address() as AddressInfo).port;
  });
  afterAll(async () => {
    silent.closeAllConnections();
    await new Promise<void>((done) => silent.close(() => done()));
  });

  it('counts the gate\u2019s wait, failing at once without reaching the service', async () => {
    // The gate answers only when the test lets it, so the operation must end while it still waits.
    let letGateAnswer: (answer: null) => void = () => undefined;
    const { bridge } = standInBridge(() => new Promise((resolve) => (letGateAnswer = resolve)));
    const recorder = recordingFetch(fetchToPort(port));
    const client = createServiceClient({ fetch: recorder.fetch, bridge: () => bridge, selectionReportLimitMs: 100 });
    expect(await client.reportEditorSelection('p')).toEqual({ ok: false, error: timeoutMessage(100) });
    letGateAnswer(null);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(recorder.calls).toEqual([]);
  });

  it('ends a request the service does not answer, which is no network failure', async () => {
    const client = createServiceClient({ fetch: fetchToPort(silentPort), bridge: () => undefined, selectionReportLimitMs: 150 });
    expect(await client.reportEditorSelection(null)).toEqual({ ok: false, error: timeoutMessage(150) });
  });

  it('is 5000 ms by default', async () => {
    vi.useFakeTimers();
    try {
      const { bridge } = standInBridge(() => new Promise(() => undefined));
      const client = createServiceClient({ fetch: fetchToPort(port), bridge: () => bridge });
      let outcome: unknown = 'pending';
      void client.reportEditorSelection('p').then((result) => (outcome = result));
      await vi.advanceTimersByTimeAsync(4999);
      expect(outcome).toBe('pending');
      await vi.advanceTimersByTimeAsync(1);
      expect(outcome).toEqual({ ok: false, error: timeoutMessage(5000) });
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('isNetworkFailure', () => {
  it.each([
    ['fetch\u2019s TypeError', new TypeError('fetch failed'), true],
    ['an abort', new DOMException('The operation was aborted.', 'AbortError'), false],
    ['a time-out', new DOMException('signal timed out', 'TimeoutError'), false],
    ['a JSON reading failure', new SyntaxError('Unexpected token'), false],
    ['a gate failure text', 'The background service is not running.', false],
  ])('%s: %s', (_name, reason, expected) => {
    expect(isNetworkFailure(reason)).toBe(expected);
  });

  it('is what a refused connection gives', async () => {
    const reason = await fetch(`http://127.0.0.1:${port}/`).then(
      () => null,
      (error: unknown) => error,
    );
    expect(isNetworkFailure(reason)).toBe(true);
  });
});

describe('readServiceError', () => {
  it.each([
    ['an error text', 400, '{"error":"No such ATEM"}', 'No such ATEM'],
    ['a body that is not JSON', 502, '<html>Bad gateway</html>', 'Daemon returned 502'],
    ['an empty body', 500, '', 'Daemon returned 500'],
    ['an error that is not text', 409, '{"error":{"code":1}}', 'Daemon returned 409'],
    ['JSON without error', 404, '{"message":"gone"}', 'Daemon returned 404'],
    ['JSON null', 400, 'null', 'Daemon returned 400'],
  ])('reads %s', async (_name, status, body, expected) => {
    expect(await readServiceError(new Response(body, { status }))).toBe(expected);
  });
});
