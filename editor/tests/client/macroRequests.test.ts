import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createServiceClient, type ServiceClient } from '../../src/client';
import { fetchToPort, MemoryStorage } from '../support/seams';

// The macro requests over a real loopback connection to a scripted server: what is asked, the
// headers read from the file's answer, and how a store's refusals are told apart.
let server: Server;
let answer: { status: number; body: string; headers?: Record<string, string> };
let asked: { method: string; url: string; body: string }[];
let client: ServiceClient;

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString()));
    request.on('end', () => {
      asked.push({ method: request.method ?? '', url: request.url ?? '', body });
      response.writeHead(answer.status, { 'content-type': 'application/json', ...answer.headers }).end(answer.body);
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  client = createServiceClient({ fetch: fetchToPort(port), bridge: () => undefined, storage: () => new MemoryStorage() });
});

afterAll(async () => {
  await new Promise<void>((done) => server.close(() => done()));
});

beforeEach(() => {
  asked = [];
  answer = { status: 200, body: '{}' };
});

describe("a preset's macro file", () => {
  it("asks for the preset's macro with the query and keeps the file and its Orvanta-Macro headers", async () => {
    answer = { status: 200, body: '<Profile/>', headers: { 'Orvanta-Macro-Ops': '120', 'Orvanta-Macro-Frames': '13', 'X-Other': 'no' } };
    const read = await client.getPresetMacro('a/b', 'index=4&name=Go');
    expect(asked).toEqual([{ method: 'GET', url: '/api/v1/presets/a%2Fb/macro?index=4&name=Go', body: '' }]);
    expect(read).toEqual({ ok: true, value: { xml: '<Profile/>', headers: { 'orvanta-macro-ops': '120', 'orvanta-macro-frames': '13' } } });
  });

  it.each([
    [
      'with a sentence',
      400,
      '{"error":"The macro slot (index) must be a whole number from 0 to 99."}',
      'The macro slot (index) must be a whole number from 0 to 99.',
    ],
    ['without one', 503, 'Service unavailable', 'Daemon returned 503'],
  ])('fails with the refusal %s', async (_label, status, body, error) => {
    answer = { status, body };
    expect(await client.getPresetMacro('p', '')).toEqual({ ok: false, error });
  });
});

describe('storing a macro', () => {
  const slot = { index: 4, name: 'Go', description: 'Orvanta: Wide', used: true, frames: 13, ops: 120 };

  it.each([
    ['stored', 200, JSON.stringify(slot), { kind: 'stored', slot }],
    [
      'a used slot (409)',
      409,
      '{"error":"Macro slot 5 already holds the macro \\"Opening\\"."}',
      { kind: 'slotUsed', message: 'Macro slot 5 already holds the macro "Opening".' },
    ],
    ['a refused transfer', 502, '{"error":"The switcher refused the macro."}', { kind: 'failed', message: 'The switcher refused the macro.' }],
    ['a stored answer that is not JSON', 200, 'stored', { kind: 'failed' }],
  ])('%s', async (_label, status, body, expected) => {
    answer = { status, body };
    const stored = await client.storePresetMacro('p-wide', { index: 4, name: 'Go', replace: false });
    expect(asked).toEqual([{ method: 'POST', url: '/api/v1/presets/p-wide/macro', body: '{"index":4,"name":"Go","replace":false}' }]);
    expect(stored).toMatchObject(expected);
  });
});

describe("the switcher's pool", () => {
  it("hands the answer on unchecked, and the service's sentence when there is no switcher", async () => {
    answer = { status: 200, body: '{"macros":[]}' };
    expect(await client.listSwitcherMacros()).toEqual({ ok: true, value: { macros: [] } });
    answer = { status: 409, body: '{"error":"The switcher is not connected yet."}' };
    expect(await client.listSwitcherMacros()).toEqual({ ok: false, error: 'The switcher is not connected yet.' });
    expect(asked.map((request) => request.url)).toEqual(['/api/v1/switcher/macros', '/api/v1/switcher/macros']);
  });
});
