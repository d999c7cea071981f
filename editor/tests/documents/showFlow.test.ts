import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createServiceClient, REPLACE_CONNECTION_LOST, REPLACE_UNSUPPORTED } from '../../src/client';
import { promptCancel, promptDontSave, promptSave, requestLeave } from '../../src/documents/leaving';
import { openShowText, replaceShow } from '../../src/documents/opening';
import { restoreMostRecentShow } from '../../src/documents/restoring';
import { saveShow } from '../../src/documents/saving';
import { NOT_A_SHOW, parseShow, serializeShow } from '../../src/documents/show';
import { createShowDocuments, type ShowDocuments } from '../../src/documents/showDocuments';
import { followShowTitle } from '../../src/documents/showTitle';
import { createFrameStore, type FrameStore } from '../../src/state/frameState';
import { libraryOperations } from '../../src/presets/library';
import { setPresetLibrary } from '../../src/presets/loading';
import { summarizePreset } from '../../src/client/summaries';
import { createEditorStore, editWorkingPose, setFlag, type EditorStore } from '../../src/state';
import { MemoryStorage } from '../support/seams';
import { deepShowText } from '../support/deepShow';
import { TOO_DEEP } from '../../src/util/json';
import { MemoryService, shellStandIn, storedRecord, type ShellStandIn } from '../support/memoryService';

const CLOCK = new Date('2026-07-08T09:10:11.000Z');
const PATH = '/shows/Other.orvanta';

let service: MemoryService;
let shell: ShellStandIn;
let editor: EditorStore;
let frame: FrameStore;
let shows: ShowDocuments;
let downloads: { name: string; text: string; type: string }[];

function setUp(inside = true): void {
  service = new MemoryService();
  shell = shellStandIn();
  editor = createEditorStore();
  frame = createFrameStore();
  frame.update((s) => {
    s.viewPresent = true;
    s.frameRateHz = 30;
    s.atemHostField = '';
  });
  downloads = [];
  const client = createServiceClient({ fetch: service.fetch, bridge: () => undefined, storage: () => new MemoryStorage() });
  shows = createShowDocuments({
    client,
    editor,
    frame,
    library: libraryOperations({ client, editor, now: () => CLOCK }),
    bridge: inside ? shell.bridge : undefined,
    offerDownload: (name, text, type) => downloads.push({ name, text, type }),
  });
}

const context = () => shows.context;
const state = () => editor.getState();
const prompt = () => context().prompt.getState();

/** The service holds these presets and the view lists them, as after the start-up read. */
function holding(...records: ReturnType<typeof storedRecord>[]): void {
  service.records = records;
  setPresetLibrary(editor, records.map(summarizePreset));
}

const otherShow = () =>
  serializeShow({ frameRateHz: 50, atemHost: '127.0.0.1' }, [storedRecord('s-1', 'Show one', 400), storedRecord('s-2', 'Show two')]);

const serviceIds = () => service.records.map((record) => record.id);

beforeEach(() => setUp());

describe('the close prompt', () => {
  type Outcome = 'approve_close' | 'approve_quit' | 'opened' | 'nothing';
  const cases: [kind: 'close' | 'quit' | 'open', unsaved: boolean, button: 'Save' | "Don't Save" | 'Cancel' | null, outcome: Outcome][] = [
    ['close', false, null, 'approve_close'],
    ['quit', false, null, 'approve_quit'],
    ['open', false, null, 'opened'],
    ['close', true, 'Save', 'approve_close'],
    ['close', true, "Don't Save", 'approve_close'],
    ['close', true, 'Cancel', 'nothing'],
    ['quit', true, 'Save', 'approve_quit'],
    ['quit', true, "Don't Save", 'approve_quit'],
    ['quit', true, 'Cancel', 'nothing'],
    ['open', true, 'Save', 'opened'],
    ['open', true, "Don't Save", 'opened'],
    ['open', true, 'Cancel', 'nothing'],
  ];

  it.each(cases)('a %s request, unsaved %s, answered with %s: %s', async (kind, unsaved, button, outcome) => {
    holding(storedRecord('w-1', 'Working'));
    if (unsaved) setFlag(editor, 'libraryChanged', true);
    if (kind === 'open') await openShowText(context(), otherShow(), PATH);
    else await requestLeave(context(), kind);

    expect(prompt().shown).toBe(button !== null);
    if (button === 'Save') await promptSave(context());
    if (button === "Don't Save") await promptDontSave(context());
    if (button === 'Cancel') promptCancel(context());

    expect(prompt().shown).toBe(false);
    const approvals = shell.commands().filter((command) => command.startsWith('approve_'));
    expect(approvals).toEqual(outcome === 'approve_close' || outcome === 'approve_quit' ? [outcome] : []);
    expect(serviceIds()).toEqual(outcome === 'opened' ? ['s-1', 's-2'] : button === 'Save' ? expect.arrayContaining(['w-1']) : ['w-1']);
    if (outcome === 'opened') {
      expect(state().presetLibrary.map((entry) => entry.name)).toEqual(['Show one', 'Show two']);
      expect(shell.calls.at(-1)).toEqual({ command: 'record_recent_file', args: { path: PATH } });
    }
    if (button === 'Save') expect(shell.commands()).toContain('save_show_file');
    if (button === 'Cancel') expect(prompt().pendingOpen).toBeNull();
    expect(state().errors.actionError).toBeNull();
  });

  it('answers the latest request while it is shown', async () => {
    const orders: [first: () => Promise<void>, then: () => Promise<void>, expected: string[], opened: boolean][] = [
      [() => requestLeave(context(), 'close'), () => requestLeave(context(), 'quit'), ['approve_quit'], false],
      [() => requestLeave(context(), 'quit'), () => openShowText(context(), otherShow(), PATH), [], true],
      [() => openShowText(context(), otherShow(), PATH), () => requestLeave(context(), 'close'), ['approve_close'], false],
    ];
    for (const [first, then, expected, opened] of orders) {
      setUp();
      holding(storedRecord('w-1', 'Working'));
      setFlag(editor, 'stageEdited', true);
      await first();
      await then();
      expect(prompt().shown).toBe(true);
      expect(shell.commands().filter((command) => command.startsWith('approve_'))).toEqual([]);
      await promptDontSave(context());
      expect(shell.commands().filter((command) => command.startsWith('approve_'))).toEqual(expected);
      expect(serviceIds()).toEqual(opened ? ['s-1', 's-2'] : ['w-1']);
    }
  });

  it('stays when the save fails or its dialog is cancelled, and shows a refused close', async () => {
    holding(storedRecord('w-1', 'Working'));
    setFlag(editor, 'libraryChanged', true);
    await requestLeave(context(), 'close');

    shell.savePick = null;
    await promptSave(context());
    expect([prompt().shown, state().errors.actionError, state().errors.closeError]).toEqual([true, null, null]);

    shell.savePick = '/shows/Gala.orvanta';
    shell.answers.save_show_file = () => {
      throw 'Could not save show: No space left on device';
    };
    await promptSave(context());
    expect(prompt().shown).toBe(true);
    expect(state().errors.closeError).toBe('Could not save show: No space left on device');
    expect(state().flags.libraryChanged).toBe(true);

    delete shell.answers.save_show_file;
    shell.answers.approve_close = () => {
      throw 'Main window is not available';
    };
    await promptSave(context());
    expect(prompt().shown).toBe(false);
    expect(state().errors.closeError).toBe('Main window is not available');
  });

  it('outside the Shell only hides itself, and saves as a download', async () => {
    setUp(false);
    holding(storedRecord('w-1', 'Working'));
    await requestLeave(context(), 'close');
    expect(prompt().shown).toBe(false);
    setFlag(editor, 'libraryChanged', true);
    await requestLeave(context(), 'close');
    await promptSave(context());
    expect(prompt().shown).toBe(false);
    expect(downloads).toHaveLength(1);
    expect(downloads[0]!.name).toBe('orvanta-show.orvanta');
    expect(downloads[0]!.type).toBe('application/json');
    const saved = parseShow(downloads[0]!.text);
    expect(saved.ok && saved.value.presets).toEqual(service.records);
  });
});

describe('opening a show', () => {
  const working = () => [storedRecord('w-1', 'Working'), storedRecord('w-2', 'Second')];
  const workingSettings = { frameRateHz: 25, atemHost: '127.0.0.1', mockSuperSourceCount: 2 };
  const badHost = '^The ATEM address "gala" is not an IPv4 address such as 192\\.168\\.10\\.240\\.';

  it.each<[string, Record<string, (number | 'network' | null)[]>, string, string, boolean, boolean]>([
    ['the settings refused: nothing is replaced or put back', {}, 'gala', `${badHost}$`, true, true],
    ['the presets refused, the settings put back', { 'PUT /presets': [500] }, '10.0.0.5', '^refused PUT /presets$', true, true],
    [
      'the presets refused, the settings not put back',
      { 'PUT /presets': [500], 'PUT /settings': [null, 500] },
      '10.0.0.5',
      '^Could not open show: Error: refused PUT /presets\\. Could not restore previous data: Error: refused PUT /settings$',
      true,
      false,
    ],
    [
      'the answer lost, library and settings put back',
      { 'PUT /presets': ['network', null] },
      '10.0.0.5',
      '^Connection lost while replacing the show\\. Check the current library after reconnecting\\.$',
      true,
      true,
    ],
    [
      'the answer lost, neither put back',
      { 'PUT /presets': ['network', 500], 'PUT /settings': [null, 500] },
      '10.0.0.5',
      '^Could not open show: Error: Connection lost while replacing the show\\..*\\. Could not restore previous data: Error: refused PUT /presets; Error: refused PUT /settings$',
      false,
      false,
    ],
  ])('%s', async (_, refusals, host, message, presetsBack, settingsBack) => {
    holding(...working());
    service.settings = { ...workingSettings };
    for (const [key, plan] of Object.entries(refusals)) service.refuse.set(key, plan);
    const show = serializeShow({ frameRateHz: 50, atemHost: host }, [storedRecord('s-1', 'Show one')]);

    expect(await replaceShow(context(), show, null)).toBe(false);
    expect(state().errors.actionError).toMatch(new RegExp(message));
    if (presetsBack) expect(service.records).toEqual(working());
    if (settingsBack) expect(service.settings).toEqual(workingSettings);
    expect(state().presetLibrary.map((entry) => entry.id)).toEqual(['w-1', 'w-2']);
    // The settings are checked first: a refusal of them asks nothing of the library.
    if (host === 'gala') expect(service.requests.filter((request) => request === 'PUT /presets')).toEqual([]);
  });

  it('leaves a library over the old 8 MB body limit exactly as it was when the settings are refused', async () => {
    // Enough presets that the library could not be sent back through a limit of 8 MB.
    const large = Array.from({ length: 1400 }, (_, i) => ({ ...storedRecord(`w-${i}`, `Working ${i}`, i), note: 'n'.repeat(6000) }));
    holding(...large);
    service.settings = { ...workingSettings };
    service.maxBodyBytes = 8 * 1024 * 1024;
    expect(new TextEncoder().encode(JSON.stringify({ presets: large })).length).toBeGreaterThan(8 * 1024 * 1024);
    const show = serializeShow({ frameRateHz: 50, atemHost: 'gala' }, [storedRecord('s-1', 'Show one')]);

    expect(await replaceShow(context(), show, null)).toBe(false);
    expect(state().errors.actionError).toMatch(new RegExp(`${badHost}$`));
    expect(service.records).toEqual(large);
    expect(service.settings).toEqual(workingSettings);
    expect(service.requests.filter((request) => request.startsWith('PUT '))).toEqual(['PUT /settings']);
  });

  it.each([
    ['a 404', 404, REPLACE_UNSUPPORTED],
    ['a lost connection', ['network', null], REPLACE_CONNECTION_LOST],
    ['two presets with one id', null, 'Two presets share one id.'],
  ] as const)('a whole-library replacement failing with %s changes nothing', async (_, refusal, message) => {
    holding(storedRecord('w-1', 'Working'));
    await context().library.loadPreset('w-1');
    setFlag(editor, 'connectionSettingsChanged', true);
    const before = structuredClone({ records: service.records, settings: service.settings });
    if (refusal !== null) service.refuse.set('PUT /presets', typeof refusal === 'number' ? refusal : [...refusal]);
    const presets = refusal === null ? [storedRecord('d', 'One'), storedRecord('d', 'Two')] : [storedRecord('s-1', 'Show one')];

    await openShowText(context(), serializeShow({ frameRateHz: 50, atemHost: '' }, presets), PATH);
    expect(prompt().shown).toBe(true);
    await promptDontSave(context());

    expect(state().errors.actionError).toBe(message);
    expect({ records: service.records, settings: service.settings }).toEqual(before);
    // The show's settings went in first and the ones before went back after the refusal.
    expect(service.requests.filter((request) => request === 'PUT /settings')).toHaveLength(2);
    expect([state().activePresetId, state().flags.connectionSettingsChanged, frame.getState().frameRateHz]).toEqual(['w-1', true, 30]);
    expect(shell.commands()).not.toContain('record_recent_file');
  });

  it('refuses a file that is not a show before it asks anything', async () => {
    holding(storedRecord('w-1', 'Working'));
    setFlag(editor, 'libraryChanged', true);
    service.requests = [];
    await openShowText(context(), JSON.stringify({ schemaVersion: 2, settings: {}, presets: [] }), PATH);
    expect(state().errors.actionError).toBe(NOT_A_SHOW);
    expect(prompt().shown).toBe(false);
    expect(service.requests).toEqual([]);
  });

  it('takes the stored settings and loads the first preset, with nothing unsaved', async () => {
    holding(storedRecord('w-1', 'Working'));
    await openShowText(context(), serializeShow({ frameRateHz: 50, atemHost: '127.0.0.1' }, [storedRecord('s-1', 'Show one', 400)]), PATH);
    expect(frame.getState()).toMatchObject({ frameRateHz: 50, atemHostField: '127.0.0.1' });
    expect([state().activePresetId, state().poses[0]!.x]).toEqual(['s-1', 400]);
    expect(state().flags).toEqual({ stageEdited: false, libraryChanged: false, connectionSettingsChanged: false });
  });
});

describe('saving a show', () => {
  it('takes the stage into the active record when it is edited again during the gather', async () => {
    holding(storedRecord('a', 'Alpha', -800), storedRecord('b', 'Bravo', 800));
    await context().library.loadPreset('b');
    editWorkingPose(editor, (pose) => void (pose.x = 100));
    service.beforeRecord = (id) => {
      if (id === 'b') editWorkingPose(editor, (pose) => void (pose.x = 1234));
    };

    expect(await saveShow(context())).toBe('saved');
    const written = shell.calls.find((call) => call.command === 'save_show_file')!.args as { path: string; contents: string };
    const show = parseShow(written.contents);
    if (!show.ok) throw new Error(show.error);
    const [alpha, bravo] = show.value.presets;
    expect(alpha).toEqual(service.records[0]);
    expect(bravo!.superSource.boxes[0]!.x).toBe(1234);
    expect([bravo!.name, bravo!.updatedAt, bravo!.createdAt]).toEqual(['Bravo', CLOCK.toISOString(), service.records[1]!.createdAt]);
    // The service got the edit made before the save; the later one is in the file only.
    expect(service.records[1]!.superSource.boxes[0]!.x).toBe(100);
    expect(Object.keys(bravo!)).toEqual(Object.keys(service.records[1]!));
    expect(state().flags.stageEdited).toBe(false);
  });

  it('keeps the flags and reports a failure of each step after the stage is stored', async () => {
    const steps: [name: string, breakIt: () => void, message: string][] = [
      ['a record', () => service.refuse.set('GET /presets/a', 500), 'Daemon returned 500'],
      [
        'the write',
        () =>
          (shell.answers.save_show_file = () => {
            throw 'Could not save show: Permission denied';
          }),
        'Could not save show: Permission denied',
      ],
      [
        'the recent list',
        () =>
          (shell.answers.record_recent_file = () => {
            throw 'Read-only file system';
          }),
        'Read-only file system',
      ],
      [
        'an unknown rate',
        () => frame.update((s) => void (s.frameRateHz = null)),
        'The show cannot be saved: the animation rate has not been read from the service',
      ],
    ];
    for (const [name, breakIt, message] of steps) {
      setUp();
      holding(storedRecord('a', 'Alpha'));
      setFlag(editor, 'libraryChanged', true);
      setFlag(editor, 'connectionSettingsChanged', true);
      breakIt();
      expect(await saveShow(context()), name).toBe('failed');
      expect(state().errors.actionError, name).toBe(message);
      expect(state().flags, name).toEqual({ stageEdited: false, libraryChanged: true, connectionSettingsChanged: true });
    }
  });

  it('runs one save at a time: a second request while one runs opens no second dialog', async () => {
    holding(storedRecord('a', 'Alpha'));
    expect(await Promise.all([saveShow(context()), saveShow(context())])).toEqual(['saved', 'cancelled']);
    expect(shell.commands().filter((command) => command === 'dialog.save')).toHaveLength(1);
    expect(prompt().saving).toBe(false);
    expect(await saveShow(context())).toBe('saved');
  });

  it('asks for the place with the show\u2019s name and filter, and writes the trimmed address', async () => {
    holding(storedRecord('a', 'Alpha'));
    frame.update((s) => void (s.atemHostField = '  127.0.0.1 '));
    await saveShow(context());
    expect(shell.calls.map((call) => call.command)).toEqual(['dialog.save', 'save_show_file', 'record_recent_file']);
    expect(shell.calls[0]!.args).toEqual({ defaultPath: 'orvanta-show.orvanta', filters: [{ name: 'Orvanta show', extensions: ['orvanta'] }] });
    const contents = String(shell.calls[1]!.args!.contents);
    expect(JSON.parse(contents).settings).toEqual({ frameRateHz: 30, atemHost: '127.0.0.1' });
    expect(shell.calls[2]!.args).toEqual({ path: '/shows/Gala.orvanta' });
  });
});

describe('the show\u2019s own file', () => {
  const saveCommands = () => shell.commands().filter((command) => command === 'dialog.save' || command === 'save_show_file');
  const savedTo = () => shell.calls.filter((call) => call.command === 'save_show_file').map((call) => call.args!.path);

  it('Save writes straight back to the file the show came from; Save As asks, starting from it', async () => {
    const sources: [how: string, open: () => Promise<void>][] = [
      ['opened', () => openShowText(context(), otherShow(), PATH)],
      [
        'restored as it is',
        async () => {
          holding(storedRecord('s-1', 'Show one', 400), storedRecord('s-2', 'Show two'));
          frame.update((s) => {
            s.frameRateHz = 50;
            s.atemHostField = '127.0.0.1';
          });
          shell.answers.get_most_recent_file = () => PATH;
          shell.answers.read_recent_show_file = () => serializeShow({ frameRateHz: 50, atemHost: '127.0.0.1' }, service.records);
          await restoreMostRecentShow(context());
        },
      ],
    ];
    for (const [how, open] of sources) {
      setUp();
      await open();
      expect(state().showFile, how).toBe(PATH);
      shell.calls.length = 0;
      expect(await saveShow(context()), how).toBe('saved');
      expect(saveCommands(), how).toEqual(['save_show_file']);
      expect(savedTo(), how).toEqual([PATH]);

      shell.calls.length = 0;
      shell.savePick = '/shows/Copy.orvanta';
      expect(await saveShow(context(), 'saveAs'), how).toBe('saved');
      expect(saveCommands(), how).toEqual(['dialog.save', 'save_show_file']);
      expect(shell.calls.find((call) => call.command === 'dialog.save')!.args!.defaultPath, how).toBe(PATH);
      expect(state().showFile, how).toBe('/shows/Copy.orvanta');

      shell.calls.length = 0;
      await saveShow(context());
      expect(savedTo(), how).toEqual(['/shows/Copy.orvanta']);
    }
  });

  it('a new show asks where the first time, then saves to where it went; a cancelled Save As keeps the file', async () => {
    holding(storedRecord('a', 'Alpha'));
    await saveShow(context());
    expect(saveCommands()).toEqual(['dialog.save', 'save_show_file']);
    expect(state().showFile).toBe('/shows/Gala.orvanta');
    shell.calls.length = 0;
    shell.savePick = null;
    expect(await saveShow(context(), 'saveAs')).toBe('cancelled');
    expect(saveCommands()).toEqual(['dialog.save']);
    expect(state().showFile).toBe('/shows/Gala.orvanta');
  });

  it('a save the Shell did with a warning counts as saved and shows the warning', async () => {
    holding(storedRecord('a', 'Alpha'));
    setFlag(editor, 'libraryChanged', true);
    const warning =
      'The show was saved, but its folder could not be synced to the disk (Input/output error), so the save may not survive a power cut';
    shell.answers.save_show_file = () => ({ warning });
    expect(await saveShow(context())).toBe('saved');
    expect(state().flags.libraryChanged).toBe(false);
    expect(state().showFile).toBe('/shows/Gala.orvanta');
    expect(state().errors.actionError).toBe(warning);
  });

  it('a direct save that fails says why and keeps the changes unsaved', async () => {
    await openShowText(context(), otherShow(), PATH);
    setFlag(editor, 'libraryChanged', true);
    shell.answers.save_show_file = () => Promise.reject('Could not save show: Permission denied');
    expect(await saveShow(context())).toBe('failed');
    expect(state().errors.actionError).toBe('Could not save show: Permission denied');
    expect(state().flags.libraryChanged).toBe(true);
  });

  it('a refused title says why once and is tried again at the next change of the title', async () => {
    let asked = 0;
    shell.answers.set_show_title = () => {
      asked += 1;
      return Promise.reject('unknown command set_show_title');
    };
    const stop = followShowTitle(editor, shell.bridge);
    await vi.waitFor(() => expect(state().errors.actionError).toBe('unknown command set_show_title'));
    await new Promise((settle) => setTimeout(settle, 0));
    expect(asked).toBe(1);
    setFlag(editor, 'stageEdited', true);
    await vi.waitFor(() => expect(asked).toBe(2));
    stop();
  });

  it('the window title names the show and marks unsaved changes, told only when they change', async () => {
    const titles = () => shell.calls.filter((call) => call.command === 'set_show_title').map((call) => call.args);
    const stop = followShowTitle(editor, shell.bridge);
    setFlag(editor, 'stageEdited', true);
    setFlag(editor, 'libraryChanged', true);
    await openShowText(context(), otherShow(), PATH);
    await promptDontSave(context());
    setFlag(editor, 'stageEdited', true);
    setFlag(editor, 'libraryChanged', true);
    stop();
    setFlag(editor, 'stageEdited', false);
    expect(titles()).toEqual([
      { name: '', unsaved: false },
      { name: '', unsaved: true },
      { name: 'Other', unsaved: false },
      { name: 'Other', unsaved: true },
    ]);
  });
});

describe('the show restored at start-up', () => {
  const working = () => [storedRecord('w-1', 'Working', 300), storedRecord('w-2', 'Second')];
  const sameShow = () => serializeShow({ frameRateHz: 30, atemHost: '' }, working());
  // The same presets in another running order are another show.
  const reorderedShow = () => serializeShow({ frameRateHz: 30, atemHost: '' }, [...working()].reverse());

  const cases: [
    name: string,
    library: boolean,
    recent: 'none' | 'same' | 'reordered' | 'different',
    unsaved: boolean,
    prompted: boolean,
    libraryChanged: boolean,
    loaded: boolean,
  ][] = [
    ['no recent show, an empty library', false, 'none', false, false, false, false],
    ['no recent show, a library', true, 'none', false, false, true, false],
    ['the same show', true, 'same', false, false, false, true],
    ['a different show', true, 'different', false, true, true, true],
    ['the same presets in another order', true, 'reordered', false, true, true, true],
    ['the same show with unsaved changes', true, 'same', true, true, true, false],
  ];

  it.each(cases)('%s', async (_, library, recent, unsaved, prompted, libraryChanged, loaded) => {
    if (library) holding(...working());
    if (unsaved) setFlag(editor, 'stageEdited', true);
    const text = recent === 'same' ? sameShow() : recent === 'reordered' ? reorderedShow() : otherShow();
    shell.answers.get_most_recent_file = () => (recent === 'none' ? null : PATH);
    shell.answers.read_recent_show_file = (args) => (args?.path === PATH ? text : Promise.reject('not on the list'));

    await restoreMostRecentShow(context());
    expect(prompt().shown).toBe(prompted);
    if (prompted) expect([prompt().pendingAction, prompt().pendingOpen]).toEqual(['open', { text, path: PATH }]);
    expect(state().flags.libraryChanged).toBe(libraryChanged);
    expect(state().activePresetId).toBe(loaded ? 'w-1' : null);
    expect(state().errors.actionError).toBeNull();
    expect(serviceIds()).toEqual(library ? ['w-1', 'w-2'] : []);
  });

  it('reports a recent show that cannot be read or is not a show, and marks the library', async () => {
    const failures: [answer: () => unknown, message: string][] = [
      [() => Promise.reject('Could not read recent show: No such file or directory'), 'Could not read recent show: No such file or directory'],
      [() => '{"schemaVersion":1}', NOT_A_SHOW],
      [() => deepShowText(100_000), TOO_DEEP],
    ];
    for (const [answer, message] of failures) {
      setUp();
      holding(...working());
      shell.answers.get_most_recent_file = () => PATH;
      shell.answers.read_recent_show_file = answer;
      await restoreMostRecentShow(context());
      expect(state().errors.actionError).toBe(`Could not restore the recent show: ${message}`);
      expect(state().flags.libraryChanged).toBe(true);
      expect(prompt().shown).toBe(false);
    }
  });

  it('says in the banner when something on the way throws, instead of failing quietly', async () => {
    const overflow = () => {
      throw new RangeError('Maximum call stack size exceeded');
    };
    const throwing: [where: string, patch: () => void][] = [
      ['comparing with the service', () => (context().client = { ...context().client, getPreset: overflow })],
      ['loading the first preset', () => (context().library = { ...context().library, loadPreset: async () => overflow() })],
    ];
    for (const [where, patch] of throwing) {
      setUp();
      holding(...working());
      shell.answers.get_most_recent_file = () => PATH;
      shell.answers.read_recent_show_file = () => sameShow();
      patch();
      await expect(restoreMostRecentShow(context()), where).resolves.toBeUndefined();
      expect(state().errors.actionError, where).toBe('Could not restore the recent show: Maximum call stack size exceeded');
      expect(state().flags.libraryChanged, where).toBe(true);
    }
  });

  it('waits for the first reads and happens only inside the Shell', async () => {
    let finishReads!: () => void;
    const reads = new Promise<void>((resolve) => (finishReads = resolve));
    holding(...working());
    shell.answers.get_most_recent_file = () => null;
    const started = shows.startUp(reads, '', () => true);
    await Promise.resolve();
    // The window's title follows the show from the start; the restore waits for the first reads.
    expect(shell.commands()).toEqual(['set_show_title']);
    finishReads();
    await started;
    // No recent show: the presets held belong to no saved show, so the title gains the unsaved mark.
    expect(shell.commands()).toEqual(['set_show_title', 'get_most_recent_file', 'set_show_title']);
    expect(shell.calls.filter((call) => call.command === 'set_show_title').map((call) => call.args)).toEqual([
      { name: '', unsaved: false },
      { name: '', unsaved: true },
    ]);

    setUp(false);
    await shows.startUp(Promise.resolve(), '?debug-dirty-prompt', () => true);
    expect([prompt().shown, prompt().pendingAction]).toEqual([true, 'close']);
  });
});
