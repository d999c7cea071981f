import { deepCopy } from '../util/clone';
import { isJsonObject } from '../util/json';
import { fail, messageOf, ok, type Result } from '../util/result';
import type { SuperSourceRecord } from '../layout/types';
import type { MotionRecord } from '../motion/record';
import { shellBridge } from './bridge';
import { daemonReturned, readJsonBody, readServiceError, serviceFetch, type GateSeams, type Limit, type ServiceOutcome } from './gate';
import {
  changeOfflinePresets,
  newOfflineRecord,
  offlineRecordsInOrder,
  PRESET_NOT_FOUND,
  readOfflinePresets,
  updatedOfflineRecord,
  type KeyValueStorage,
} from './offlineStore';
import type {
  AtemStatus,
  CompanionLanSettings,
  CompanionStatus,
  MacroFileAnswer,
  MacroSlotRecord,
  MacroStoreAnswer,
  PresetContent,
  PresetRecord,
  PresetsSetAside,
  PresetSummary,
  RecallResult,
  ServiceSettings,
  SwitcherState,
} from './records';
import { summarizePreset } from './summaries';
import { randomUuid } from './uuid';

export const SELECTION_REPORT_LIMIT_MS = 5000;
export const REPLACE_UNSUPPORTED = 'The daemon does not support safe show replacement. Restart Orvanta to update the daemon.';
export const REPLACE_CONNECTION_LOST = 'Connection lost while replacing the show. Check the current library after reconnecting.';

export interface ServiceClientSeams extends GateSeams {
  storage(): KeyValueStorage;
  now(): Date;
  randomUUID(): string;
  selectionReportLimitMs: number;
}

function pageStorage(): KeyValueStorage {
  // Touching localStorage can itself throw where storage is disabled; reads then see an empty store.
  return {
    getItem: (key) => globalThis.localStorage.getItem(key),
    setItem: (key, value) => globalThis.localStorage.setItem(key, value),
  };
}

export function defaultServiceClientSeams(): ServiceClientSeams {
  return {
    fetch: (input, init) => globalThis.fetch(input, init),
    bridge: () => shellBridge(),
    storage: pageStorage,
    now: () => new Date(),
    randomUUID: () => randomUuid(),
    selectionReportLimitMs: SELECTION_REPORT_LIMIT_MS,
  };
}

export interface CaptureRequest {
  name: string;
  widescreenGridSubdivisions?: number;
  squareGridSubdivisions?: number;
  squareGrid?: boolean;
  superSourceId?: number;
}

export interface RecallRequest {
  presetId: string | null;
  live?: boolean;
  superSource: SuperSourceRecord;
  motion?: MotionRecord;
  superSourceId?: number;
}

/** How an operation words an HTTP error status. */
type ErrorPolicy =
  | { kind: 'status' }
  | { kind: 'serviceError' }
  | { kind: 'errorMember'; fallback: (status: number) => string }
  | { kind: 'fixed'; text: (status: number) => string };

const STATUS: ErrorPolicy = { kind: 'status' };
const SERVICE_ERROR: ErrorPolicy = { kind: 'serviceError' };
const ERROR_MEMBER: ErrorPolicy = { kind: 'errorMember', fallback: daemonReturned };

async function errorText(response: Response, policy: ErrorPolicy): Promise<string> {
  switch (policy.kind) {
    case 'status':
      return daemonReturned(response.status);
    case 'fixed':
      return policy.text(response.status);
    case 'serviceError':
      return readServiceError(response);
    case 'errorMember': {
      const body = await readJsonBody(response);
      if (!body.ok) return body.error;
      const member = isJsonObject(body.value) ? body.value.error : undefined;
      if (member === undefined || member === null) return policy.fallback(response.status);
      return typeof member === 'string' ? member : JSON.stringify(member);
    }
  }
}

async function answerJson<T>(response: Response): Promise<Result<T>> {
  return (await readJsonBody(response)) as Result<T>;
}

/**
 * A preset's path. Ids come from show files as well as from the service, so one holding "/", "?",
 * "#" or ".." must not reach another endpoint: it is escaped, and the service reads it back decoded.
 */
function presetPath(id: string): string {
  return `/api/v1/presets/${encodeURIComponent(id)}`;
}

function requestInit(method: string, body?: unknown): RequestInit {
  if (body === undefined) return { method };
  return { method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
}

function contentBody(content: PresetContent) {
  return {
    name: content.name,
    superSource: content.superSource,
    motion: content.motion,
    widescreenGridSubdivisions: content.widescreenGridSubdivisions,
    squareGridSubdivisions: content.squareGridSubdivisions,
    squareGrid: content.squareGrid,
  };
}

const MACRO_HEADER_PREFIX = 'orvanta-macro-';

function macroHeadersOf(headers: Headers): Record<string, string> {
  const held: Record<string, string> = {};
  headers.forEach((value, name) => {
    const lower = name.toLowerCase();
    if (lower.startsWith(MACRO_HEADER_PREFIX)) held[lower] = value;
  });
  return held;
}

/** The service's whole-library answer: a list of records (an object holding `presets` is read too). */
function recordsOf(answer: unknown): PresetRecord[] | null {
  if (Array.isArray(answer)) return answer as PresetRecord[];
  const held = isJsonObject(answer) ? answer.presets : undefined;
  return Array.isArray(held) ? (held as PresetRecord[]) : null;
}

export function createServiceClient(overrides: Partial<ServiceClientSeams> = {}) {
  const seams: ServiceClientSeams = { ...defaultServiceClientSeams(), ...overrides };

  function send(method: string, path: string, body?: unknown, limit?: Limit): Promise<ServiceOutcome> {
    return serviceFetch(seams, path, requestInit(method, body), limit);
  }

  /**
   * One request: the answer's JSON on success, the policy's text on an error status, and the
   * offline fallback (when the operation has one) only when nothing could be reached.
   */
  async function call<T>(
    method: string,
    path: string,
    options: { body?: unknown; policy?: ErrorPolicy; offline?: () => Result<T>; readAnswer?: boolean; limit?: Limit } = {},
  ): Promise<Result<T>> {
    const outcome = await send(method, path, options.body, options.limit);
    if (outcome.kind === 'failed') {
      if (outcome.networkFailure && options.offline) return options.offline();
      return fail(outcome.message);
    }
    const { response } = outcome;
    if (!response.ok) return fail(await errorText(response, options.policy ?? STATUS));
    if (options.readAnswer === false) return ok(undefined as T);
    return answerJson<T>(response);
  }

  async function summaryOf(result: Promise<Result<PresetRecord>>): Promise<Result<PresetSummary>> {
    const answer = await result;
    return answer.ok ? ok(summarizePreset(answer.value)) : answer;
  }

  const storage = () => seams.storage();

  return {
    getServiceStatus: () =>
      call<AtemStatus>('GET', '/api/v1/status', {
        offline: () => ok({ mode: 'mock', connection: 'disconnected', updatedAt: seams.now().toISOString() }),
      }),

    getCompanionStatus: () => call<CompanionStatus>('GET', '/api/v1/companion/status'),

    /** Limited as a whole, the Shell's check included, so a slow gate fails it before it is sent. */
    reportEditorSelection: (presetId: string | null) => {
      const limitMs = seams.selectionReportLimitMs;
      return call<void>('PUT', '/api/v1/editor/selection', {
        body: { presetId },
        policy: SERVICE_ERROR,
        readAnswer: false,
        limit: { deadline: Date.now() + limitMs, limitMs },
      });
    },

    getServiceSettings: () => call<ServiceSettings>('GET', '/api/v1/settings'),

    /** A refused setting is worded by the service (a rate out of range says so), else by its status. */
    putServiceSettings: (settings: Partial<ServiceSettings>) =>
      call<ServiceSettings>('PUT', '/api/v1/settings', { body: settings, policy: SERVICE_ERROR }),

    connectAtem: (host: string) => call<AtemStatus>('POST', '/api/v1/connection', { body: { host }, policy: SERVICE_ERROR }),

    getSwitcherState: () => call<SwitcherState>('GET', '/api/v1/state'),

    listPresets: () =>
      call<PresetSummary[]>('GET', '/api/v1/presets', {
        offline: () => ok(readOfflinePresets(storage()).map(summarizePreset)),
      }),

    /**
     * What the service's last start set aside of its library, or null. A service without the route
     * sets nothing aside record by record, and the page's own store sets nothing aside at all.
     */
    getPresetsSetAside: async (): Promise<Result<PresetsSetAside | null>> => {
      const outcome = await send('GET', '/api/v1/presets-set-aside');
      if (outcome.kind === 'failed') return outcome.networkFailure ? ok(null) : fail(outcome.message);
      const { response } = outcome;
      if (response.status === 404) return ok(null);
      if (!response.ok) return fail(await readServiceError(response));
      const answer = await answerJson<unknown>(response);
      if (!answer.ok) return answer;
      const told = isJsonObject(answer.value) ? answer.value.setAside : undefined;
      if (told === null) return ok(null);
      if (!isJsonObject(told)) return fail('The daemon answered without saying what it set aside');
      return ok({
        path: typeof told.path === 'string' ? told.path : null,
        presets: typeof told.presets === 'number' ? told.presets : null,
        reason: typeof told.reason === 'string' ? told.reason : '',
      });
    },

    getPreset: (id: string) =>
      call<PresetRecord>('GET', presetPath(id), {
        offline: () => {
          const found = readOfflinePresets(storage()).find((record) => record.id === id);
          return found ? ok(deepCopy(found)) : fail(PRESET_NOT_FOUND);
        },
      }),

    createPreset: (content: PresetContent) =>
      summaryOf(
        call<PresetRecord>('POST', '/api/v1/presets', {
          body: contentBody(content),
          offline: () =>
            changeOfflinePresets(storage(), (records) => {
              const record = newOfflineRecord(content, seams.randomUUID(), seams.now());
              return ok({ records: [record, ...records], value: record });
            }),
        }),
      ),

    updatePreset: (id: string, content: PresetContent) =>
      summaryOf(
        call<PresetRecord>('PUT', presetPath(id), {
          body: contentBody(content),
          offline: () =>
            changeOfflinePresets(storage(), (records) => {
              const index = records.findIndex((record) => record.id === id);
              if (index < 0) return fail(PRESET_NOT_FOUND);
              const record = updatedOfflineRecord(records[index]!, content, seams.now());
              const changed = [...records];
              changed[index] = record;
              return ok({ records: changed, value: record });
            }),
        }),
      ),

    deletePreset: (id: string) =>
      call<void>('DELETE', presetPath(id), {
        readAnswer: false,
        offline: () => changeOfflinePresets(storage(), (records) => ok({ records: records.filter((record) => record.id !== id), value: undefined })),
      }),

    /** The library in a new order: `ids` names every preset once; answers the list in that order. */
    reorderPresets: (ids: readonly string[]) =>
      call<PresetSummary[]>('PUT', '/api/v1/preset-order', {
        body: { presetIds: ids },
        policy: SERVICE_ERROR,
        offline: () =>
          changeOfflinePresets(storage(), (records) => {
            const ordered = offlineRecordsInOrder(records, ids);
            return ordered.ok ? ok({ records: ordered.value, value: ordered.value.map(summarizePreset) }) : ordered;
          }),
      }),

    /** Swaps the whole library at once; no offline form and no preset-by-preset fallback. */
    replaceAllPresets: async (presets: PresetRecord[]): Promise<Result<PresetSummary[]>> => {
      const outcome = await send('PUT', '/api/v1/presets', { presets });
      if (outcome.kind === 'failed') return fail(outcome.networkFailure ? REPLACE_CONNECTION_LOST : outcome.message);
      const { response } = outcome;
      if (response.status === 404) return fail(REPLACE_UNSUPPORTED);
      if (!response.ok) return fail(await readServiceError(response));
      const answer = await answerJson<unknown>(response);
      if (!answer.ok) return answer;
      const records = recordsOf(answer.value);
      if (!records) return fail('The daemon answered the show replacement without a list of presets');
      return ok(records.map(summarizePreset));
    },

    capturePreset: (request: CaptureRequest) =>
      summaryOf(
        call<PresetRecord>('POST', '/api/v1/presets/capture', {
          body: {
            name: request.name,
            widescreenGridSubdivisions: request.widescreenGridSubdivisions,
            squareGridSubdivisions: request.squareGridSubdivisions,
            squareGrid: request.squareGrid,
            superSourceId: request.superSourceId ?? 0,
          },
          policy: ERROR_MEMBER,
        }),
      ),

    recallPreset: (request: RecallRequest) =>
      call<RecallResult>('POST', '/api/v1/recalls', {
        body: {
          presetId: request.presetId,
          live: request.live ?? false,
          superSource: request.superSource,
          motion: request.motion,
          superSourceId: request.superSourceId ?? 0,
        },
        policy: ERROR_MEMBER,
      }),

    /** A preset's move as the switcher's macro file; `query` holds the macro's choices. */
    getPresetMacro: async (id: string, query: string): Promise<Result<MacroFileAnswer>> => {
      const outcome = await send('GET', `${presetPath(id)}/macro?${query}`);
      if (outcome.kind === 'failed') return fail(outcome.message);
      const { response } = outcome;
      if (!response.ok) return fail(await readServiceError(response));
      try {
        return ok({ xml: await response.text(), headers: macroHeadersOf(response.headers) });
      } catch (reason) {
        return fail(messageOf(reason));
      }
    },

    /**
     * Stores a preset's move in a slot of the switcher's macro pool. A used slot answers 409 unless
     * replaced; so may a switcher that is busy or not ready, which the caller tells apart by the pool.
     */
    storePresetMacro: async (id: string, body: Record<string, unknown>): Promise<MacroStoreAnswer> => {
      const outcome = await send('POST', `${presetPath(id)}/macro`, body);
      if (outcome.kind === 'failed') return { kind: 'failed', message: outcome.message };
      const { response } = outcome;
      if (!response.ok) {
        const message = await readServiceError(response);
        return response.status === 409 ? { kind: 'slotUsed', message } : { kind: 'failed', message };
      }
      const answer = await answerJson<MacroSlotRecord>(response);
      return answer.ok ? { kind: 'stored', slot: answer.value } : { kind: 'failed', message: answer.error };
    },

    /** The connected switcher's macro pool, unchecked: the macro feature reads it. */
    listSwitcherMacros: () => call<unknown>('GET', '/api/v1/switcher/macros', { policy: SERVICE_ERROR }),

    getCompanionLan: () =>
      call<CompanionLanSettings>('GET', '/api/v1/companion/lan', {
        policy: { kind: 'fixed', text: (status) => `Could not load Companion LAN settings (${status})` },
      }),

    putCompanionLan: (enabled: boolean, password?: string | null) =>
      call<CompanionLanSettings>('PUT', '/api/v1/companion/lan', {
        body: password === undefined || password === null ? { enabled } : { enabled, password },
        policy: { kind: 'errorMember', fallback: (status) => `Could not update Companion LAN settings (${status})` },
      }),
  };
}

export type ServiceClient = ReturnType<typeof createServiceClient>;
