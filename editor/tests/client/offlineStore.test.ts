import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  createServiceClient,
  OFFLINE_ORDER_MISMATCH,
  OFFLINE_PRESETS_KEY,
  PRESET_NOT_FOUND,
  REPLACE_CONNECTION_LOST,
  readOfflinePresets,
  type PresetRecord,
  type ServiceClient,
} from '../../src/client';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';
import { buildMotionRecord, defaultMotionState } from '../../src/motion';
import { closedPort, fetchToPort, MemoryStorage, standInBridge } from '../support/seams';
import { SERVICE_NOT_ANSWERING } from '../../src/client/gate';

// Nothing listens on the port these clients send to: every request fails to connect, for real.
let port: number;
beforeAll(async () => {
  port = await closedPort();
});

const superSource = buildSuperSourceRecord(defaultPoses());
const motion = buildMotionRecord(defaultPoses(), defaultMotionState());
const now = new Date('2026-05-06T07:08:09.010Z');

let storage: MemoryStorage;
let client: ServiceClient;
let ids: number;

beforeEach(() => {
  storage = new MemoryStorage();
  ids = 0;
  client = createServiceClient({
    fetch: fetchToPort(port),
    bridge: () => undefined,
    storage: () => storage,
    now: () => now,
    randomUUID: () => `00000000-0000-4000-8000-00000000000${(ids += 1)}`,
  });
});

function stored(): PresetRecord[] {
  return readOfflinePresets(storage);
}

function value<T>(result: { ok: true; value: T } | { ok: false; error: string }): T {
  if (!result.ok) throw new Error(`expected success, got: ${result.error}`);
  return result.value;
}

describe('offline status and library reads', () => {
  it('yields a mock, disconnected status stamped now', async () => {
    expect(await client.getServiceStatus()).toEqual({
      ok: true,
      value: { mode: 'mock', connection: 'disconnected', updatedAt: '2026-05-06T07:08:09.010Z' },
    });
  });

  it('lists the summaries of the store in store order', async () => {
    expect(value(await client.listPresets())).toEqual([]);
    await client.createPreset({ name: 'First', superSource });
    await client.createPreset({ name: 'Second', superSource });
    const listed = value(await client.listPresets());
    expect(listed.map((s) => s.name)).toEqual(['Second', 'First']);
    expect(listed[0]).toEqual({
      id: '00000000-0000-4000-8000-000000000002',
      name: 'Second',
      createdAt: now.toISOString(),
      source: { mode: 'mock', productIdentifier: 'Offline editor', apiVersion: null },
      boxes: superSource.boxes,
    });
  });

  it('gets a copy of a stored record, or fails for an id that is not stored', async () => {
    const created = value(await client.createPreset({ name: 'Keep', superSource, motion }));
    const read = value(await client.getPreset(created.id));
    expect(read).toEqual(stored()[0]);
    read.superSource.boxes[0]!.x = 1234;
    expect(stored()[0]!.superSource.boxes[0]!.x).toBe(0);
    expect(await client.getPreset('missing')).toEqual({ ok: false, error: PRESET_NOT_FOUND });
  });
});

describe('offline changes', () => {
  it('creates a record with a trimmed name, first in the store, members in order', async () => {
    await client.createPreset({ name: 'Older', superSource });
    const summary = value(
      await client.createPreset({ name: '  Padded name \t', superSource, motion, widescreenGridSubdivisions: 24, squareGrid: false }),
    );
    expect(summary.name).toBe('Padded name');
    const [first, second] = stored();
    expect(second!.name).toBe('Older');
    expect(Object.keys(first!)).toEqual([
      'schemaVersion',
      'id',
      'name',
      'createdAt',
      'updatedAt',
      'source',
      'widescreenGridSubdivisions',
      'squareGrid',
      'superSource',
      'motion',
    ]);
    expect(first).toMatchObject({ schemaVersion: 1, createdAt: now.toISOString(), updatedAt: now.toISOString(), motion });
    expect(Object.keys(second!)).not.toContain('motion');
  });

  it('updates in place, keeping the stored motion and grid members that are not given', async () => {
    await client.createPreset({ name: 'A', superSource, motion, widescreenGridSubdivisions: 12, squareGridSubdivisions: 32 });
    const target = value(await client.createPreset({ name: 'B', superSource, motion, widescreenGridSubdivisions: 20 }));
    await client.createPreset({ name: 'C', superSource });
    const layout = defaultPoses();
    layout[0]!.x = 640;
    const later = new Date('2026-05-07T00:00:00.000Z');
    const laterClient = createServiceClient({ fetch: fetchToPort(port), bridge: () => undefined, storage: () => storage, now: () => later });
    const summary = value(
      await laterClient.updatePreset(target.id, { name: ' Renamed ', superSource: buildSuperSourceRecord(layout), squareGrid: true }),
    );
    expect(summary.boxes[0]!.x).toBe(640);
    const records = stored();
    expect(records.map((r) => r.name)).toEqual(['C', 'Renamed', 'A']);
    expect(records[1]).toMatchObject({
      id: target.id,
      createdAt: now.toISOString(),
      updatedAt: later.toISOString(),
      widescreenGridSubdivisions: 20,
      squareGrid: true,
      motion,
    });
  });

  it('replaces the stored motion when one is given', async () => {
    const target = value(await client.createPreset({ name: 'M', superSource, motion }));
    const slower = { ...motion, masterDurationMs: 4000 };
    await client.updatePreset(target.id, { name: 'M', superSource, motion: slower });
    expect(stored()[0]!.motion?.masterDurationMs).toBe(4000);
  });

  it('fails to update an id that is not stored, writing nothing', async () => {
    await client.createPreset({ name: 'Only', superSource });
    const writes = storage.writes;
    expect(await client.updatePreset('missing', { name: 'x', superSource })).toEqual({ ok: false, error: PRESET_NOT_FOUND });
    expect(storage.writes).toBe(writes);
  });

  it('deletes every record of an id, and an absent id is no failure', async () => {
    const a = value(await client.createPreset({ name: 'A', superSource }));
    await client.createPreset({ name: 'B', superSource });
    expect(await client.deletePreset(a.id)).toEqual({ ok: true, value: undefined });
    expect(stored().map((r) => r.name)).toEqual(['B']);
    expect((await client.deletePreset('missing')).ok).toBe(true);
  });

  it('stores a new order of every record, and refuses a list that is not exactly the stored ids', async () => {
    const ids: string[] = [];
    for (const name of ['A', 'B', 'C']) ids.push(value(await client.createPreset({ name, superSource })).id);
    const [idA, idB, idC] = [ids[0]!, ids[1]!, ids[2]!];
    const answered = value(await client.reorderPresets([idA, idC, idB]));
    expect(answered.map((summary) => summary.name)).toEqual(['A', 'C', 'B']);
    expect(stored().map((r) => r.name)).toEqual(['A', 'C', 'B']);
    expect(value(await client.listPresets()).map((summary) => summary.name)).toEqual(['A', 'C', 'B']);

    const writes = storage.writes;
    for (const wrong of [[idA, idC], [idA, idC, idB, 'missing'], [idA, idC, 'missing'], [idA, idA, idB], []]) {
      expect(await client.reorderPresets(wrong), JSON.stringify(wrong)).toEqual({ ok: false, error: OFFLINE_ORDER_MISMATCH });
    }
    expect(storage.writes).toBe(writes);
    expect(stored().map((r) => r.name)).toEqual(['A', 'C', 'B']);
  });

  it.each([
    ['text that is not JSON', '{oops'],
    ['JSON that is not a list', '{"presets": []}'],
    ['JSON null', 'null'],
  ])('reads %s as an empty library and overwrites it on the next change', async (_name, text) => {
    storage.values.set(OFFLINE_PRESETS_KEY, text);
    expect(value(await client.listPresets())).toEqual([]);
    await client.createPreset({ name: 'Fresh', superSource });
    expect(JSON.parse(storage.values.get(OFFLINE_PRESETS_KEY)!).map((r: PresetRecord) => r.name)).toEqual(['Fresh']);
  });

  it('leaves out list elements that are not records, for every offline read and change', async () => {
    const kept = { id: 'kept', name: 'Kept', superSource };
    storage.values.set(OFFLINE_PRESETS_KEY, JSON.stringify([null, 7, 'text', [], kept]));
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual(['kept']);
    expect(await client.getPreset('missing')).toEqual({ ok: false, error: PRESET_NOT_FOUND });
    expect(value(await client.getPreset('kept'))).toEqual(kept);
    await client.createPreset({ name: 'Fresh', superSource });
    expect(stored().map((r) => r.name)).toEqual(['Fresh', 'Kept']);
  });

  it('fails with the storage\u2019s message when the storage is full, keeping the old value', async () => {
    await client.createPreset({ name: 'Before', superSource });
    const before = storage.values.get(OFFLINE_PRESETS_KEY);
    storage.full = true;
    const result = await client.createPreset({ name: 'After', superSource });
    expect(result).toEqual({ ok: false, error: "Failed to execute 'setItem' on 'Storage': the quota has been exceeded." });
    expect(storage.values.get(OFFLINE_PRESETS_KEY)).toBe(before);
  });

  it('loses none of several changes started at once', async () => {
    await Promise.all(['1', '2', '3', '4', '5'].map((name) => client.createPreset({ name, superSource })));
    expect(
      stored()
        .map((r) => r.name)
        .sort(),
    ).toEqual(['1', '2', '3', '4', '5']);
  });
});

describe('operations without an offline form', () => {
  it.each<[string, (c: ServiceClient) => Promise<{ ok: boolean }>]>([
    ['getCompanionStatus', (c) => c.getCompanionStatus()],
    ['reportEditorSelection', (c) => c.reportEditorSelection('x')],
    ['getServiceSettings', (c) => c.getServiceSettings()],
    ['putServiceSettings', (c) => c.putServiceSettings({ frameRateHz: 30 })],
    ['connectAtem', (c) => c.connectAtem('10.0.0.1')],
    ['getSwitcherState', (c) => c.getSwitcherState()],
    ['capturePreset', (c) => c.capturePreset({ name: 'x' })],
    ['recallPreset', (c) => c.recallPreset({ presetId: null, superSource })],
    ['getCompanionLan', (c) => c.getCompanionLan()],
    ['putCompanionLan', (c) => c.putCompanionLan(false)],
  ])('%s fails with a sentence about the service not answering and leaves the store alone', async (_name, operation) => {
    const result = await operation(client);
    expect(result.ok).toBe(false);
    expect((result as unknown as { error: string }).error).toBe(SERVICE_NOT_ANSWERING);
    expect(storage.writes).toBe(0);
  });

  it('replaceAllPresets fails with its own message', async () => {
    expect(await client.replaceAllPresets([])).toEqual({ ok: false, error: REPLACE_CONNECTION_LOST });
  });
});

describe('inside the Shell', () => {
  it('falls back offline only after the gate passed', async () => {
    const { bridge, commands } = standInBridge(async () => null);
    const inside = createServiceClient({ fetch: fetchToPort(port), bridge: () => bridge, storage: () => storage, now: () => now });
    await inside.createPreset({ name: 'Offline', superSource });
    expect(value(await inside.listPresets()).map((s) => s.name)).toEqual(['Offline']);
    expect(commands).toEqual(['check_daemon', 'check_daemon']);
  });
});
