import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServiceClient, type PresetRecord, type ServiceClient } from '../../src/client';
import { buildSuperSourceRecord, defaultPoses, posesFromSuperSourceRecord } from '../../src/layout';
import { buildMotionRecord, defaultMotionState } from '../../src/motion';
import { PORT_WAIT_MS, startDaemon, type RunningDaemon } from '../support/daemon';
import { MemoryStorage, recordingFetch, standInBridge } from '../support/seams';

// The real orvanta-daemon on the Editor's fixed address; this file owns port 8090 while it runs.
let daemon: RunningDaemon;
let client: ServiceClient;
let storage: MemoryStorage;
let recorder: ReturnType<typeof recordingFetch>;

beforeAll(async () => {
  daemon = await startDaemon();
  storage = new MemoryStorage();
  recorder = recordingFetch();
  client = createServiceClient({ fetch: recorder.fetch, bridge: () => undefined, storage: () => storage });
}, PORT_WAIT_MS + 60_000);

afterAll(async () => {
  await daemon?.stop();
  // Online, nothing ever goes to the offline store (there is no store when the service never started).
  if (storage) expect(storage.writes).toBe(0);
});

function value<T>(result: { ok: true; value: T } | { ok: false; error: string }): T {
  if (!result.ok) throw new Error(`expected success, got: ${result.error}\n${daemon.output()}`);
  return result.value;
}

function lastBody(): Record<string, unknown> {
  const init = recorder.calls.at(-1)?.init;
  return JSON.parse(init?.body as string);
}

const poses = defaultPoses();
poses[1] = { ...poses[1]!, enabled: true, x: 800, y: -450, size: 500, crop: { top: 0, right: 1000, bottom: 0, left: 2000 } };
const superSource = buildSuperSourceRecord(poses);
const motion = buildMotionRecord(poses, { ...defaultMotionState(), transitionDurationMs: 100 });

describe('status, settings and switcher', () => {
  it('reads the mock switcher\u2019s status', async () => {
    expect(value(await client.getServiceStatus())).toMatchObject({ mode: 'mock', connection: 'connected' });
  });

  it('stores settings and answers them', async () => {
    expect(value(await client.getServiceSettings()).frameRateHz).toBe(30);
    expect(value(await client.putServiceSettings({ frameRateHz: 50 })).frameRateHz).toBe(50);
    expect(value(await client.getServiceSettings()).frameRateHz).toBe(50);
  });

  it('fails a refused setting with the service\u2019s sentence', async () => {
    expect(await client.putServiceSettings({ frameRateHz: 0 })).toEqual({
      ok: false,
      error: 'The animation rate (frameRateHz) must be a whole number from 1 to 60.',
    });
  });

  it('reads the switcher state with its boxes and inputs', async () => {
    const state = value(await client.getSwitcherState());
    expect(state.superSources[0]!.boxes).toHaveLength(4);
    expect(state.inputs.find((input) => input.id === 1)?.shortName).toBeTruthy();
  });

  it('fails a bad ATEM address with the service\u2019s own text', async () => {
    const result = await client.connectAtem('not an address');
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error).toMatch(/not an address/);
  });
});

describe('presets', () => {
  let created: PresetRecord;

  it('creates a preset, sending only the members given and the name as given', async () => {
    const summary = value(await client.createPreset({ name: '  Two up  ', superSource, motion, squareGrid: true }));
    const body = lastBody();
    expect(Object.keys(body)).toEqual(['name', 'superSource', 'motion', 'squareGrid']);
    expect(body.name).toBe('  Two up  ');
    expect(recorder.calls.at(-1)?.init?.headers).toEqual({ 'content-type': 'application/json' });
    expect(Object.keys(summary).sort()).toEqual(['boxes', 'createdAt', 'id', 'name', 'source']);
    expect(summary.boxes).toEqual(superSource.boxes);
    created = value(await client.getPreset(summary.id));
    expect(created).toMatchObject({ id: summary.id, createdAt: summary.createdAt, superSource, motion, squareGrid: true });
  });

  it('reads the stored layout back into the same poses', async () => {
    expect(posesFromSuperSourceRecord(created.superSource)).toEqual({ ok: true, value: poses });
  });

  it('lists the presets as the service sends them', async () => {
    const listed = value(await client.listPresets());
    expect(listed.map((s) => s.id)).toContain(created.id);
  });

  it('updates a preset', async () => {
    const moved = defaultPoses();
    moved[0]!.x = -640;
    const summary = value(await client.updatePreset(created.id, { name: 'Renamed', superSource: buildSuperSourceRecord(moved) }));
    expect(Object.keys(lastBody())).toEqual(['name', 'superSource']);
    expect(summary).toMatchObject({ id: created.id, name: 'Renamed' });
    expect(value(await client.getPreset(created.id)).superSource.boxes[0]!.x).toBe(-640);
  });

  it('recalls a layout onto the mock switcher', async () => {
    const result = value(await client.recallPreset({ presetId: created.id, superSource, motion }));
    expect(lastBody()).toMatchObject({ presetId: created.id, live: false, superSourceId: 0 });
    expect(result.result).toBe('completed');
    expect(Array.isArray(result.plan.actions)).toBe(true);
    const state = value(await client.getSwitcherState());
    expect(state.superSources[0]!.boxes[1]).toMatchObject({ x: 800, y: -450, size: 500 });
  });

  it('fails a recall without a layout with the service\u2019s error member', async () => {
    const result = await client.recallPreset({ presetId: null } as never);
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error).not.toMatch(/^Daemon returned/);
  });

  it('captures the switcher\u2019s layout, and fails for an engine the switcher lacks', async () => {
    const summary = value(await client.capturePreset({ name: 'Captured', widescreenGridSubdivisions: 8 }));
    expect(lastBody()).toEqual({ name: 'Captured', widescreenGridSubdivisions: 8, superSourceId: 0 });
    expect(summary.name).toBe('Captured');
    expect(summary.boxes).toHaveLength(4);
    const refused = await client.capturePreset({ name: 'Second engine', superSourceId: 1 });
    expect(refused.ok).toBe(false);
    expect(!refused.ok && refused.error).toMatch(/SuperSource 2/);
  });

  it('replaces the whole library and answers summaries in the answer\u2019s order', async () => {
    const first = value(await client.getPreset(created.id));
    const second: PresetRecord = { ...first, id: 'replacement-2', name: 'Second' };
    const summaries = value(await client.replaceAllPresets([second, first]));
    expect(summaries.map((s) => s.id)).toEqual(['replacement-2', created.id]);
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual(['replacement-2', created.id]);
  });

  it('fails a refused replacement with the service\u2019s text', async () => {
    const result = await client.replaceAllPresets([{ id: 'broken' } as PresetRecord]);
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error).not.toMatch(/^Daemon returned/);
  });

  it('stores a new order, answering the list in it, and fails an order that is not the library with the service\u2019s sentence', async () => {
    const ids = value(await client.listPresets()).map((s) => s.id);
    expect(ids.length).toBeGreaterThan(1);
    const reversed = [...ids].reverse();
    expect(value(await client.reorderPresets(reversed)).map((s) => s.id)).toEqual(reversed);
    expect(lastBody()).toEqual({ presetIds: reversed });
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual(reversed);
    const refused = await client.reorderPresets(reversed.slice(1));
    expect(refused).toEqual({ ok: false, error: expect.stringMatching(/^The new order leaves out the preset /) });
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual(reversed);
  });

  it('deletes a preset; getting it afterwards fails with the status', async () => {
    expect(await client.deletePreset(created.id)).toEqual({ ok: true, value: undefined });
    expect(await client.getPreset(created.id)).toEqual({ ok: false, error: 'Daemon returned 404' });
    expect(await client.deletePreset(created.id)).toEqual({ ok: false, error: 'Daemon returned 404' });
  });
});

describe('selection and Companion', () => {
  async function serviceSelection(): Promise<unknown> {
    const answer = await fetch('http://127.0.0.1:8090/api/v1/companion/selection');
    return ((await answer.json()) as { presetId: unknown }).presetId;
  }

  it('reports the selection, null included', async () => {
    expect(await client.reportEditorSelection('abc')).toEqual({ ok: true, value: undefined });
    expect(await serviceSelection()).toBe('abc');
    expect(await client.reportEditorSelection(null)).toEqual({ ok: true, value: undefined });
    expect(lastBody()).toEqual({ presetId: null });
    expect(await serviceSelection()).toBeNull();
  });

  it('does not reach the service when the gate outlasts the limit', async () => {
    await client.reportEditorSelection('before');
    const { bridge } = standInBridge(() => new Promise((resolve) => setTimeout(() => resolve(null), 300)));
    const slow = createServiceClient({ bridge: () => bridge, selectionReportLimitMs: 50 });
    expect((await slow.reportEditorSelection('too late')).ok).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 350));
    expect(await serviceSelection()).toBe('before');
  });

  it('sends requests once the gate passes inside the Shell', async () => {
    const { bridge, commands } = standInBridge(async () => null);
    const inside = createServiceClient({ bridge: () => bridge });
    expect(value(await inside.getServiceStatus()).mode).toBe('mock');
    expect(commands).toEqual(['check_daemon']);
  });

  it('reads the Companion status', async () => {
    const status = value(await client.getCompanionStatus());
    expect(Array.isArray(status.verifiedPresetIds)).toBe(true);
  });

  it('reads and changes Companion LAN access, sending a password only when given', async () => {
    expect(value(await client.getCompanionLan()).enabled).toBe(false);
    expect(value(await client.putCompanionLan(false)).enabled).toBe(false);
    expect(lastBody()).toEqual({ enabled: false });
    const refused = await client.putCompanionLan(true, 'short');
    expect(lastBody()).toEqual({ enabled: true, password: 'short' });
    expect(refused.ok).toBe(false);
    expect(!refused.ok && refused.error).toMatch(/password/i);
  });
});

describe('preset ids in paths', () => {
  // Ids arrive in show files from anywhere; the service keeps whatever text they hold.
  const odd = 'two words?and#marks%25';
  const escaping = '../settings';

  it('reaches a preset whose id holds characters with a meaning in addresses', async () => {
    const template = value(await client.createPreset({ name: 'Template', superSource }));
    const record = value(await client.getPreset(template.id));
    value(await client.replaceAllPresets([{ ...record, id: odd, name: 'Odd' }]));
    expect(value(await client.getPreset(odd))).toMatchObject({ id: odd, name: 'Odd' });
    expect(value(await client.updatePreset(odd, { name: 'Odd renamed', superSource }))).toMatchObject({ id: odd, name: 'Odd renamed' });
    expect(recorder.calls.at(-1)?.url).toBe(`http://127.0.0.1:8090/api/v1/presets/${encodeURIComponent(odd)}`);
  });

  it('never lets an id lead to another endpoint, and the service refuses to store one that no address reaches', async () => {
    const settingsBefore = value(await client.getServiceSettings());
    const record = value(await client.getPreset(odd));
    const refused = await client.replaceAllPresets([record, { ...record, id: escaping, name: 'Escaping' }]);
    expect(refused.ok).toBe(false);
    expect(refused.ok ? '' : refused.error).toContain('Escaping');
    expect(await client.getPreset(escaping)).toEqual({ ok: false, error: 'Daemon returned 404' });
    expect((await client.updatePreset(escaping, { name: 'x', superSource })).ok).toBe(false);
    expect(await client.deletePreset(escaping)).toEqual({ ok: false, error: 'Daemon returned 404' });
    expect(value(await client.getServiceSettings())).toEqual(settingsBefore);
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual([odd]);
  });

  it('deletes a preset whose id holds such characters', async () => {
    expect(await client.deletePreset(odd)).toEqual({ ok: true, value: undefined });
    expect(value(await client.listPresets()).map((s) => s.id)).toEqual([]);
  });
});
