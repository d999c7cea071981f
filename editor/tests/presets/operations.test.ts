import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  createServiceClient,
  OFFLINE_ORDER_MISMATCH,
  OFFLINE_PRESETS_KEY,
  readOfflinePresets,
  type PresetRecord,
  type ServiceClient,
} from '../../src/client';
import { NOT_A_PRESET } from '../../src/presets/presetFile';
import { buildSuperSourceRecord, defaultPoses, NO_SUPERSOURCE_BOX } from '../../src/layout';
import { removePreset } from '../../src/presets/deleting';
import { loadPreset } from '../../src/presets/loading';
import { createPresetOrdering } from '../../src/presets/ordering';
import type { PresetContext } from '../../src/presets/presetContext';
import { renamePreset } from '../../src/presets/renaming';
import { captureFromSwitcher, createPresetFromStage, importPresetFile, storeStage, updateActivePreset } from '../../src/presets/storing';
import { createEditorStore, editWorkingPose, setFlag, type EditorStore } from '../../src/state';
import { closedPort, fetchToPort, MemoryStorage } from '../support/seams';

// The operations against the real client with nothing listening: every request fails to connect,
// so the offline store of the page is what they read and change.
let port: number;
beforeAll(async () => {
  port = await closedPort();
});

let storage: MemoryStorage;
let client: ServiceClient;
let editor: EditorStore;
let context: PresetContext;
let ids: number;
let clock: Date;

beforeEach(() => {
  storage = new MemoryStorage();
  ids = 0;
  clock = new Date(2026, 4, 6, 14, 3, 27);
  client = createServiceClient({
    fetch: fetchToPort(port),
    bridge: () => undefined,
    storage: () => storage,
    randomUUID: () => `id-${(ids += 1)}`,
  });
  editor = createEditorStore();
  // Names are written in a 24-hour locale here; the names' own tests cover the others.
  context = { client, editor, now: () => clock, locale: 'en-GB' };
});

const file = (text: string) => ({ text: async () => text });
const order = () => editor.getState().presetLibrary.map((entry) => entry.name);
const state = () => editor.getState();

function moveBox1(x: number): void {
  editWorkingPose(editor, (pose) => void (pose.x = x));
}

function readOfflineIds(): string[] {
  return readOfflinePresets(storage).map((record) => record.id);
}

function readOfflineNames(): string[] {
  return readOfflinePresets(storage).map((record) => record.name);
}

function storeRecords(records: Partial<PresetRecord>[]): void {
  storage.setItem(OFFLINE_PRESETS_KEY, JSON.stringify(records));
}

describe('display order', () => {
  it('puts new, captured and imported presets on top, keeps updated and renamed ones in place, moves moved ones, drops deleted ones', async () => {
    const ordering = createPresetOrdering(context);
    const shownIds = () => state().presetLibrary.map((entry) => entry.id);
    const steps: [string, () => Promise<unknown>, string[]][] = [
      ['new', () => createPresetFromStage(context), ['Layout 14:03:27']],
      [
        'import',
        () => importPresetFile(context, file(JSON.stringify({ name: 'Imported', superSource: buildSuperSourceRecord(defaultPoses()) }))),
        ['Imported', 'Layout 14:03:27'],
      ],
      [
        'second new',
        async () => {
          clock = new Date(2026, 4, 6, 9, 5, 1);
          await createPresetFromStage(context);
        },
        ['Layout 09:05:01', 'Imported', 'Layout 14:03:27'],
      ],
      ['rename the bottom one', () => renamePreset(context, state().presetLibrary[2]!.id, '  Renamed  '), ['Layout 09:05:01', 'Imported', 'Renamed']],
      [
        'load the middle one and update it',
        async () => {
          await loadPreset(context, state().presetLibrary[1]!.id);
          moveBox1(300);
          await updateActivePreset(context);
        },
        ['Layout 09:05:01', 'Imported', 'Renamed'],
      ],
      ['move the bottom one up', () => ordering.step(state().presetLibrary[2]!.id, shownIds(), -1), ['Layout 09:05:01', 'Renamed', 'Imported']],
      [
        'drag the top one to the bottom',
        () => ordering.moveTo(state().presetLibrary[0]!.id, shownIds(), 2),
        ['Renamed', 'Imported', 'Layout 09:05:01'],
      ],
      ['a new one still goes on top', () => createPresetFromStage(context), ['Layout 09:05:01', 'Renamed', 'Imported', 'Layout 09:05:01']],
      ['delete the top one', () => removePreset(context, state().presetLibrary[0]!.id), ['Renamed', 'Imported', 'Layout 09:05:01']],
    ];
    for (const [step, run, expected] of steps) {
      await run();
      expect(state().errors.actionError, step).toBeNull();
      expect(order(), step).toEqual(expected);
    }
    // Every change of the library is an unsaved change of the show.
    expect(state().flags.libraryChanged).toBe(true);
    // The store holds the order the list shows.
    expect(readOfflineNames()).toEqual(order());
  });
});

describe('moving presets', () => {
  async function threePresets(): Promise<string[]> {
    for (const [hour, minute] of [
      [9, 0],
      [10, 0],
      [11, 0],
    ] as const) {
      clock = new Date(2026, 4, 6, hour, minute, 0);
      await createPresetFromStage(context);
    }
    return state().presetLibrary.map((entry) => entry.id);
  }

  it('adds up moves asked for faster than they are answered, each from where the last one left', async () => {
    const [top, middle, bottom] = await threePresets();
    const ordering = createPresetOrdering(context);
    const all = [top!, middle!, bottom!];
    const outcomes = await Promise.all([ordering.step(top!, all, 1), ordering.step(top!, all, 1), ordering.step(top!, all, 1)]);
    expect(outcomes).toEqual(['moved', 'moved', 'unchanged']);
    expect(state().presetLibrary.map((entry) => entry.id)).toEqual([middle, bottom, top]);
    expect(readOfflineIds()).toEqual([middle, bottom, top]);
  });

  it('keeps the active preset, the stage and the flags of the stage as they were', async () => {
    const [top, , bottom] = await threePresets();
    await loadPreset(context, bottom!);
    moveBox1(250);
    const before = { active: state().activePresetId, poses: structuredClone(state().poses), edited: state().flags.stageEdited };
    const shownIds = state().presetLibrary.map((entry) => entry.id);
    expect(await createPresetOrdering(context).moveTo(bottom!, shownIds, 0)).toBe('moved');
    expect(state().presetLibrary[0]!.id).toBe(bottom);
    expect(state().presetLibrary[1]!.id).toBe(top);
    expect({ active: state().activePresetId, poses: state().poses, edited: state().flags.stageEdited }).toEqual(before);
  });

  it('reports a refused order and leaves the list as it was', async () => {
    const ids = await threePresets();
    // Another window deleted a preset from the store behind this one's back.
    storeRecords(JSON.parse(storage.getItem(OFFLINE_PRESETS_KEY)!).slice(1));
    setFlag(editor, 'libraryChanged', false);
    expect(await createPresetOrdering(context).step(ids[1]!, ids, 1)).toBe('failed');
    expect(state().errors.actionError).toBe(OFFLINE_ORDER_MISMATCH);
    expect(state().presetLibrary.map((entry) => entry.id)).toEqual(ids);
    expect(state().flags.libraryChanged).toBe(false);
  });
});

describe('loading', () => {
  it('replaces unsaved edits, clears stageEdited, empties the history and adopts a stored grid', async () => {
    storeRecords([
      { schemaVersion: 1, id: 'g', name: 'Grid', superSource: buildSuperSourceRecord(defaultPoses()), squareGridSubdivisions: 9, squareGrid: true },
      { schemaVersion: 1, id: 's', name: 'Square only', superSource: buildSuperSourceRecord(defaultPoses()), squareGrid: true },
    ]);
    moveBox1(500);
    const gridBefore = { ...state().grid };
    expect(await loadPreset(context, 's')).toBe(true);
    expect(state().poses[0]!.x).toBe(0);
    expect(state().flags.stageEdited).toBe(false);
    expect(state().history.undoStack).toHaveLength(0);
    expect(state().grid).toEqual(gridBefore);
    expect([state().activePresetId, state().activePresetName]).toEqual(['s', 'Square only']);

    await loadPreset(context, 'g');
    expect(state().grid).toMatchObject({ squareGrid: true, squareGridSubdivisions: 9 });
  });

  it('with the only-when-idle flag, drops the load when a preset is active or the stage was edited', async () => {
    storeRecords([{ schemaVersion: 1, id: 'a', name: 'A', superSource: buildSuperSourceRecord(defaultPoses()) }]);
    moveBox1(500);
    expect(await loadPreset(context, 'a', true)).toBe(false);
    expect(state().poses[0]!.x).toBe(500);
    expect(state().activePresetId).toBeNull();
  });

  it.each([
    ['a layout without boxes', { superSource: { id: 0, boxes: [] } }, NO_SUPERSOURCE_BOX],
    [
      'motion that cannot be read',
      { superSource: buildSuperSourceRecord(defaultPoses()), motion: { boxes: 'none' } },
      'The preset\u2019s motion settings have no boxes',
    ],
    ['a preset that is not stored', null, 'Preset not found'],
  ])('a failed load of %s changes neither the stage nor the active preset', async (_, record, message) => {
    storeRecords([
      { schemaVersion: 1, id: 'ok', name: 'Good', superSource: buildSuperSourceRecord(defaultPoses()) },
      ...(record ? [{ schemaVersion: 1, id: 'bad', name: 'Bad', ...record } as Partial<PresetRecord>] : []),
    ]);
    await loadPreset(context, 'ok');
    moveBox1(700);
    expect(await loadPreset(context, 'bad')).toBe(false);
    expect(state().errors.actionError).toBe(message);
    expect(state().poses[0]!.x).toBe(700);
    expect(state().activePresetId).toBe('ok');
    expect(state().flags.stageEdited).toBe(true);
  });
});

describe('bad input and failures', () => {
  it.each([
    ['text that is not JSON', 'not json', /JSON/],
    ['JSON without a text name', JSON.stringify({ name: 7, superSource: {} }), NOT_A_PRESET],
    ['JSON without superSource', JSON.stringify({ name: 'No layout' }), NOT_A_PRESET],
  ])('an import of %s shows the message and adds nothing', async (_, text, message) => {
    await importPresetFile(context, file(text));
    expect(state().errors.actionError).toMatch(message);
    expect(state().presetLibrary).toEqual([]);
    expect(storage.getItem(OFFLINE_PRESETS_KEY)).toBeNull();
  });

  it('a file that cannot be read reports the reader\u2019s message', async () => {
    await importPresetFile(context, { text: () => Promise.reject(new Error('The file could not be read')) });
    expect(state().errors.actionError).toBe('The file could not be read');
  });

  it('an import whose load then fails keeps the new preset in the list, not active', async () => {
    await importPresetFile(context, file(JSON.stringify({ name: 'Empty', superSource: { id: 0, boxes: [] } })));
    expect(order()).toEqual(['Empty']);
    expect(state().activePresetId).toBeNull();
    expect(state().errors.actionError).toBe(NO_SUPERSOURCE_BOX);
  });

  it('capture fails offline and changes nothing', async () => {
    expect(await captureFromSwitcher(context, 0)).toBe(false);
    expect(state().errors.actionError).toBeTruthy();
    expect(state().presetLibrary).toEqual([]);
  });

  it('each operation clears the previous failure first', async () => {
    await captureFromSwitcher(context, 0);
    expect(await createPresetFromStage(context)).toBe(true);
    expect(state().errors.actionError).toBeNull();
  });
});

describe('update, rename and delete', () => {
  it('"Update" stores the stage under "Untitled preset" when the active preset has no name', async () => {
    storeRecords([{ schemaVersion: 1, id: 'n', name: '', superSource: buildSuperSourceRecord(defaultPoses()) }]);
    await loadPreset(context, 'n');
    moveBox1(250);
    await updateActivePreset(context);
    const stored = await client.getPreset('n');
    expect(stored.ok && [stored.value.name, stored.value.superSource.boxes[0]!.x]).toEqual(['Untitled preset', 250]);
    expect(state().flags.stageEdited).toBe(false);
  });

  it('keeping the stage stores into the active preset, or makes a new one when none is active', async () => {
    moveBox1(120);
    expect(await storeStage(context)).toBe(true);
    expect(order()).toEqual(['Layout 14:03:27']);
    const made = state().activePresetId!;
    moveBox1(240);
    clock = new Date(2026, 4, 6, 9, 5, 1);
    expect(await storeStage(context)).toBe(true);
    expect(order()).toEqual(['Layout 14:03:27']);
    expect(state().activePresetId).toBe(made);
    const stored = await client.getPreset(made);
    expect(stored.ok && stored.value.superSource.boxes[0]!.x).toBe(240);
    expect(state().flags.stageEdited).toBe(false);
  });

  it('renaming keeps the stored layout, not the stage, and renames the active preset', async () => {
    await createPresetFromStage(context);
    const id = state().activePresetId!;
    moveBox1(900);
    expect(await renamePreset(context, id, '   ')).toBe(false);
    expect(state().activePresetName).toBe('Layout 14:03:27');
    await renamePreset(context, id, '  Wide shot ');
    expect(state().activePresetName).toBe('Wide shot');
    const stored = await client.getPreset(id);
    expect(stored.ok && [stored.value.name, stored.value.superSource.boxes[0]!.x]).toEqual(['Wide shot', 0]);
    // The stage's edit is still unsaved.
    expect(state().flags.stageEdited).toBe(true);
  });

  it('deleting the active preset leaves the stage, with no active preset and stageEdited clear', async () => {
    await createPresetFromStage(context);
    moveBox1(640);
    await removePreset(context, state().activePresetId!);
    expect([state().activePresetId, state().activePresetName, state().flags.stageEdited]).toEqual([null, null, false]);
    expect(state().poses[0]!.x).toBe(640);
    expect(state().presetLibrary).toEqual([]);
  });
});
