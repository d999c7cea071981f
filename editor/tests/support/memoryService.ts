import type { OrvantaBridge } from '../../src/client/bridge';
import type { FetchFunction } from '../../src/client/gate';
import type { PresetRecord, ServiceSettings } from '../../src/client/records';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';

/** A preset as the service stores it, with box 1 at `x`. */
export function storedRecord(id: string, name: string, x = 0): PresetRecord {
  const poses = defaultPoses();
  poses[0]!.x = x;
  return {
    schemaVersion: 1,
    id,
    name,
    createdAt: '2026-02-03T04:05:06.000Z',
    updatedAt: '2026-02-03T04:05:06.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: null },
    widescreenGridSubdivisions: 16,
    squareGridSubdivisions: 16,
    squareGrid: false,
    superSource: buildSuperSourceRecord(poses),
  };
}

const IPV4 = /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$/;

function answer(status: number, body?: unknown): Response {
  return new Response(body === undefined ? null : JSON.stringify(body), {
    status,
    headers: { 'content-type': 'application/json' },
  });
}

/**
 * The service's presets and settings in memory, answering the client's requests the way the service
 * does. A test breaks one request with `refuse` to see what the Editor does with the failure.
 */
export class MemoryService {
  records: PresetRecord[] = [];
  settings: ServiceSettings = { frameRateHz: 30, mockSuperSourceCount: 1 };
  requests: string[] = [];
  /**
   * "METHOD path" → what that request does instead: an HTTP status, or a failed connection. A list
   * is taken one entry per request, null letting that one through.
   */
  refuse = new Map<string, number | 'network' | (number | 'network' | null)[]>();
  /** A body longer than this is refused with 413 before it is read, as a service's body limit does. */
  maxBodyBytes: number | null = null;
  /** Runs before a preset's record is answered, while the Editor waits for it. */
  beforeRecord: ((id: string) => void) | null = null;
  private nextId = 0;

  readonly fetch: FetchFunction = async (input, init) => {
    const url = new URL(input);
    const method = init?.method ?? 'GET';
    const path = decodeURIComponent(url.pathname.replace(/^\/api\/v1/, ''));
    const key = `${method} ${path}`;
    this.requests.push(key);
    const planned = this.refuse.get(key);
    const refusal = Array.isArray(planned) ? (planned.shift() ?? undefined) : planned;
    if (refusal === 'network') throw new TypeError('Failed to fetch');
    if (refusal !== undefined && refusal !== null) return answer(refusal, { error: `refused ${key}` });
    const sent = typeof init?.body === 'string' ? init.body : '';
    if (this.maxBodyBytes !== null && new TextEncoder().encode(sent).length > this.maxBodyBytes) {
      return answer(413, { error: `The request is too large: a request body may hold at most ${this.maxBodyBytes} bytes.` });
    }
    const body = sent ? JSON.parse(sent) : undefined;
    return this.handle(method, path, body);
  };

  // Whatever JSON the client under test sent; each route reads the members it knows.
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  private handle(method: string, path: string, body: any): Response {
    if (path === '/presets' && method === 'GET') return answer(200, structuredClone(this.records));
    if (path === '/presets' && method === 'PUT') {
      const ids = (body.presets as PresetRecord[]).map((record) => record.id);
      if (new Set(ids).size !== ids.length) return answer(400, { error: 'Two presets share one id.' });
      this.records = structuredClone(body.presets);
      return answer(200, structuredClone(this.records));
    }
    if (path === '/presets' && method === 'POST') {
      this.nextId += 1;
      const record = { ...storedRecord(`new-${this.nextId}`, body.name), ...body };
      this.records.unshift(record);
      return answer(200, record);
    }
    const presetId = path.startsWith('/presets/') ? path.slice('/presets/'.length) : null;
    if (presetId !== null) {
      const index = this.records.findIndex((record) => record.id === presetId);
      if (index < 0) return answer(404, { error: 'Preset not found' });
      if (method === 'GET') {
        this.beforeRecord?.(presetId);
        return answer(200, structuredClone(this.records[index]));
      }
      if (method === 'PUT') {
        this.records[index] = { ...this.records[index]!, ...body, updatedAt: '2026-05-06T07:08:09.000Z' };
        return answer(200, structuredClone(this.records[index]));
      }
    }
    if (path === '/settings' && method === 'GET') return answer(200, structuredClone(this.settings));
    if (path === '/settings' && method === 'PUT') {
      if (typeof body.atemHost === 'string' && body.atemHost !== '' && !IPV4.test(body.atemHost)) {
        return answer(400, { error: `The ATEM address "${body.atemHost}" is not an IPv4 address such as 192.168.10.240.` });
      }
      this.settings = { ...this.settings, ...body };
      if (this.settings.atemHost === '') delete this.settings.atemHost;
      return answer(200, structuredClone(this.settings));
    }
    return answer(404, { error: `no route ${method} ${path}` });
  }
}

export interface ShellStandIn {
  bridge: OrvantaBridge;
  /** Every command with its arguments, in order. */
  calls: { command: string; args?: Record<string, unknown> }[];
  commands(): string[];
  /** What each command answers; a function may throw a text to refuse. */
  answers: Record<string, (args?: Record<string, unknown>) => unknown>;
  savePick: string | null;
  openPick: string | null;
  files: Record<string, string>;
}

/** The Shell as seen from the page: dialogs that answer what the test says, commands it records. */
export function shellStandIn(): ShellStandIn {
  const shell: ShellStandIn = {
    calls: [],
    commands: () => shell.calls.map((call) => call.command),
    answers: {},
    savePick: '/shows/Gala.orvanta',
    openPick: null,
    files: {},
    bridge: {
      invoke: async (command, args) => {
        shell.calls.push({ command, args });
        const reply = shell.answers[command];
        return reply ? reply(args) : null;
      },
      listen: async () => () => undefined,
      dialog: {
        open: async (options) => {
          shell.calls.push({ command: 'dialog.open', args: options as unknown as Record<string, unknown> });
          return shell.openPick;
        },
        save: async (options) => {
          shell.calls.push({ command: 'dialog.save', args: options as unknown as Record<string, unknown> });
          return shell.savePick;
        },
      },
      readTextFile: async (path) => {
        shell.calls.push({ command: 'readTextFile', args: { path } });
        if (!(path in shell.files)) throw `Could not read ${path}`;
        return shell.files[path]!;
      },
      fetchUpdateFeed: async () => ({ status: 404, body: '' }),
      openUpdatePage: async () => undefined,
      updateHost: 'updates.invalid',
    },
  };
  return shell;
}
