import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createServiceClient, REPLACE_UNSUPPORTED, type ServiceClient } from '../../src/client';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';
import { fetchToPort, MemoryStorage } from '../support/seams';

// Answers the real service never gives today (an older service, broken bodies), from a scripted
// HTTP server on loopback, so the client's reading of them is exercised over a real connection.
let server: Server;
let answer: { status: number; body: string };
let client: ServiceClient;
const superSource = buildSuperSourceRecord(defaultPoses());

beforeAll(async () => {
  server = createServer((_request, response) => {
    response.writeHead(answer.status, { 'content-type': 'application/json' }).end(answer.body);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  client = createServiceClient({ fetch: fetchToPort(port), bridge: () => undefined, storage: () => new MemoryStorage() });
});

afterAll(async () => {
  await new Promise<void>((done) => server.close(() => done()));
});

beforeEach(() => {
  answer = { status: 200, body: '{}' };
});

function jsonReaderMessage(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error('expected text that is not JSON');
}

type Operation = (c: ServiceClient) => Promise<{ ok: boolean }>;

describe('failure texts by operation', () => {
  it.each<[string, Operation, number, string, string]>([
    ['replaceAllPresets on a service without it', (c) => c.replaceAllPresets([]), 404, '{"error":"Not found"}', REPLACE_UNSUPPORTED],
    ['replaceAllPresets, another status', (c) => c.replaceAllPresets([]), 500, '{"error":"Disk full"}', 'Disk full'],
    ['connectAtem with an error text', (c) => c.connectAtem('10.0.0.1'), 502, '{"error":"No ATEM answered"}', 'No ATEM answered'],
    ['connectAtem with a body that is not JSON', (c) => c.connectAtem('10.0.0.1'), 502, 'Bad gateway', 'Daemon returned 502'],
    ['reportEditorSelection', (c) => c.reportEditorSelection(null), 400, '{"error":"Bad id"}', 'Bad id'],
    ['putServiceSettings with an error text', (c) => c.putServiceSettings({ frameRateHz: 0 }), 400, '{"error":"Out of range"}', 'Out of range'],
    ['putServiceSettings with a body that is not JSON', (c) => c.putServiceSettings({ frameRateHz: 0 }), 500, 'oops', 'Daemon returned 500'],
    ['getServiceStatus ignores the body', (c) => c.getServiceStatus(), 503, '{"error":"busy"}', 'Daemon returned 503'],
    ['getPreset ignores the body', (c) => c.getPreset('x'), 404, '{"error":"gone"}', 'Daemon returned 404'],
    ['createPreset ignores the body', (c) => c.createPreset({ name: 'x', superSource }), 400, '{"error":"bad"}', 'Daemon returned 400'],
    ['deletePreset ignores the body', (c) => c.deletePreset('x'), 500, '{"error":"bad"}', 'Daemon returned 500'],
    ['recallPreset with an error member', (c) => c.recallPreset({ presetId: null, superSource }), 409, '{"error":"Busy"}', 'Busy'],
    ['recallPreset with a null error member', (c) => c.recallPreset({ presetId: null, superSource }), 409, '{"error":null}', 'Daemon returned 409'],
    ['recallPreset with a body that is not JSON', (c) => c.recallPreset({ presetId: null, superSource }), 500, 'oops', jsonReaderMessage('oops')],
    ['capturePreset with an error member', (c) => c.capturePreset({ name: 'x' }), 400, '{"error":"No switcher"}', 'No switcher'],
    ['getCompanionLan', (c) => c.getCompanionLan(), 500, '{"error":"x"}', 'Could not load Companion LAN settings (500)'],
    ['putCompanionLan with an error member', (c) => c.putCompanionLan(true, 'longenough'), 400, '{"error":"Port taken"}', 'Port taken'],
    ['putCompanionLan without one', (c) => c.putCompanionLan(false), 500, '{}', 'Could not update Companion LAN settings (500)'],
  ])('%s', async (_name, operation, status, body, message) => {
    answer = { status, body };
    expect(await operation(client)).toEqual({ ok: false, error: message });
  });
});

describe('what the service set aside', () => {
  const records = { path: '/data/presets.json.unreadable-2027-01-04T09-00-00Z', presets: 2, reason: 'Preset 3 needs an id (text)' };
  it.each<[string, number, string, unknown]>([
    ['nothing', 200, '{"setAside":null}', { ok: true, value: null }],
    ['records, one by one', 200, JSON.stringify({ setAside: records }), { ok: true, value: records }],
    [
      'the whole file, left in place',
      200,
      '{"setAside":{"path":null,"presets":null,"reason":"it is not valid JSON"}}',
      { ok: true, value: { path: null, presets: null, reason: 'it is not valid JSON' } },
    ],
    ['a service without the route', 404, '{"error":"Not found"}', { ok: true, value: null }],
    ['a failing service', 500, '{"error":"Disk gone"}', { ok: false, error: 'Disk gone' }],
    ['an answer without the member', 200, '{}', { ok: false, error: 'The daemon answered without saying what it set aside' }],
  ])('%s', async (_name, status, body, expected) => {
    answer = { status, body };
    expect(await client.getPresetsSetAside()).toEqual(expected);
  });
});

describe('successful answers', () => {
  it('fails a success whose body is not JSON with the reader\u2019s message', async () => {
    answer = { status: 200, body: 'not json' };
    const result = await client.getServiceSettings();
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error.length).toBeGreaterThan(0);
  });

  it('passes a listed summary through unchanged', async () => {
    const listed = [{ id: 'a', name: 'A', createdAt: 't', source: { mode: 'mock' }, boxes: [], extra: { kept: true } }];
    answer = { status: 200, body: JSON.stringify(listed) };
    expect(await client.listPresets()).toEqual({ ok: true, value: listed });
  });
});
