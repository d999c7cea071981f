import { beforeEach, describe, expect, it } from 'vitest';
import type { MacroStoreAnswer } from '../../src/client/records';
import type { SaveOutcome } from '../../src/presets/exportSaving';
import { chooseMacro, refreshMacroSize, saveMacroFile, storeInSwitcher, answerReplace, startMacroDialog } from '../../src/macro/macroOperations';
import { closeMacroDialog, createMacroContext, openMacroDialog, type MacroClient, type MacroContext } from '../../src/macro/macroDialogState';
import { createEditorStore } from '../../src/state';
import { createFrameStore } from '../../src/state/frameState';
import { ok, fail, type Result } from '../../src/util/result';

// The dialog's work against a scripted service: which requests go out, in what order, and what the
// dialog says after each answer.

interface Scripted {
  requests: string[];
  pool: { index: number; name: string; description: string; used: boolean }[];
  storeAnswers: MacroStoreAnswer[];
  macroAnswer: (query: string) => Promise<Result<{ xml: string; headers: Record<string, string> }>>;
  saves: { name: string; text: string; type: string }[];
  saveOutcome: SaveOutcome | Error;
}

const headersFor = (ops: number) => ({
  'orvanta-macro-animation-rate': '30',
  'orvanta-macro-sleep-frames': '1',
  'orvanta-macro-frames': '12',
  'orvanta-macro-ops': String(ops),
  'orvanta-macro-ops-warning': '171',
  'orvanta-macro-ops-limit': '10000',
});

let scripted: Scripted;
let context: MacroContext;

function client(): MacroClient {
  return {
    getPresetMacro: (id, query) => {
      scripted.requests.push(`GET ${id} ${query}`);
      return scripted.macroAnswer(query);
    },
    storePresetMacro: async (id, body) => {
      scripted.requests.push(`POST ${id} index=${String(body.index)} replace=${String(body.replace)}`);
      const answer = scripted.storeAnswers.shift() ?? { kind: 'failed', message: 'nothing scripted' };
      if (answer.kind === 'stored') scripted.pool[answer.slot.index] = answer.slot as Scripted['pool'][number];
      return answer;
    },
    listSwitcherMacros: async () => {
      scripted.requests.push('LIST');
      return ok({ macros: scripted.pool.map((slot) => ({ ...slot })) });
    },
  };
}

async function settled(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}

beforeEach(() => {
  scripted = {
    requests: [],
    pool: Array.from({ length: 100 }, (_, index) => ({ index, name: '', description: '', used: false })),
    storeAnswers: [],
    macroAnswer: async () => ok({ xml: '<Profile/>', headers: headersFor(120) }),
    saves: [],
    saveOutcome: { saved: true, warning: null },
  };
  scripted.pool[0] = { index: 0, name: 'Opening', description: '', used: true };
  const editor = createEditorStore();
  editor.update((s) => {
    s.activePresetId = 'p-wide';
    s.activePresetName = 'Wide shot';
  });
  const frame = createFrameStore();
  frame.update((s) => {
    s.currentStatus = { mode: 'mock', connection: 'connected' };
    s.frameRateHz = 30;
  });
  context = createMacroContext({
    client: client(),
    editor,
    frame,
    saveFile: async (name, text, type) => {
      scripted.saves.push({ name, text, type });
      if (scripted.saveOutcome instanceof Error) throw scripted.saveOutcome;
      return scripted.saveOutcome;
    },
  });
  openMacroDialog(context);
});

const state = () => context.dialog.getState();
const stored = (index: number, name: string): MacroStoreAnswer => ({ kind: 'stored', slot: { index, name, description: '', used: true } });

describe('opening', () => {
  it('reads the counts and the pool, and moves to the first free slot until one is chosen', async () => {
    startMacroDialog(context);
    await settled();
    expect(scripted.requests).toEqual([
      'GET p-wide superSourceId=0&from=switcher&index=0&name=Wide+shot&switcherFrameRate=30&animationRate=30',
      'LIST',
    ]);
    expect(state().choices.slot).toBe(2);
    expect(state().size).toMatchObject({ kind: 'known', value: { ops: 120, frames: 12 } });
    chooseMacro(context, { slot: 1 });
    startMacroDialog(context);
    await settled();
    expect(state().choices.slot).toBe(1);
  });

  it('reads no pool without a switcher', async () => {
    context.frame.update((s) => {
      s.currentStatus = { mode: 'connected', connection: 'disconnected' };
    });
    startMacroDialog(context);
    await settled();
    expect(scripted.requests).not.toContain('LIST');
    expect(state().pool).toEqual({ kind: 'idle' });
  });
});

describe('the counts follow the choices', () => {
  it('reads again for a choice that changes them, not for the name or the slot', async () => {
    chooseMacro(context, { name: 'Other' });
    chooseMacro(context, { slot: 7 });
    expect(scripted.requests).toEqual([]);
    chooseMacro(context, { animationRate: '10' });
    await settled();
    expect(scripted.requests).toEqual(['GET p-wide superSourceId=0&from=switcher&index=6&name=Other&switcherFrameRate=30&animationRate=10']);
  });

  it('shows the newest answer when an older one arrives after it', async () => {
    const pending: ((value: Result<{ xml: string; headers: Record<string, string> }>) => void)[] = [];
    scripted.macroAnswer = () => new Promise((resolve) => pending.push(resolve));
    chooseMacro(context, { animationRate: '20' });
    chooseMacro(context, { animationRate: '10' });
    pending[1]!(ok({ xml: '', headers: headersFor(60) }));
    await settled();
    pending[0]!(ok({ xml: '', headers: headersFor(400) }));
    await settled();
    expect(state().size).toMatchObject({ kind: 'known', value: { ops: 60 } });
  });

  it("says a bad choice instead of asking, and the service's sentence when it refuses", async () => {
    chooseMacro(context, { switcherFrameRate: '0' });
    await settled();
    expect(scripted.requests).toEqual([]);
    expect(state().size).toEqual({ kind: 'failed', message: "The switcher's frame rate must be a whole number of frames a second from 1 to 240." });
    scripted.macroAnswer = async () => fail('The switcher is not connected yet.');
    chooseMacro(context, { switcherFrameRate: '50' });
    await settled();
    expect(state().size).toEqual({ kind: 'failed', message: 'The switcher is not connected yet.' });
  });
});

describe('storing in the switcher', () => {
  beforeEach(async () => {
    startMacroDialog(context);
    await settled();
    scripted.requests = [];
  });

  it('stores into a free slot at once and says what was stored', async () => {
    scripted.storeAnswers = [stored(1, 'Wide shot')];
    await storeInSwitcher(context);
    await settled();
    expect(scripted.requests).toEqual(['POST p-wide index=1 replace=false', 'LIST']);
    expect(state().outcome).toEqual({ kind: 'done', text: 'Stored "Wide shot" in slot 2 of the switcher.' });
    expect(state().busy).toBeNull();
  });

  it('asks before a slot it knows to be used, and replaces only on yes', async () => {
    chooseMacro(context, { slot: 1 });
    await storeInSwitcher(context);
    expect(scripted.requests).toEqual([]);
    expect(state().replaceQuestion).toBe('Slot 1 holds "Opening". Replace it?');
    await answerReplace(context, false);
    expect(state().replaceQuestion).toBeNull();
    expect(scripted.requests).toEqual([]);

    await storeInSwitcher(context);
    scripted.storeAnswers = [stored(0, 'Wide shot')];
    await answerReplace(context, true);
    expect(scripted.requests[0]).toBe('POST p-wide index=0 replace=true');
    expect(state().outcome?.text).toBe('Stored "Wide shot" in slot 1 of the switcher.');
  });

  it('asks on a refusal for a slot filled since the pool was read, then resends replacing', async () => {
    scripted.pool[1] = { index: 1, name: 'Someone else', description: '', used: true };
    scripted.storeAnswers = [{ kind: 'slotUsed', message: 'Macro slot 2 already holds the macro "Someone else".' }, stored(1, 'Wide shot')];
    await storeInSwitcher(context);
    expect(scripted.requests).toEqual(['POST p-wide index=1 replace=false', 'LIST']);
    expect(state().replaceQuestion).toBe('Slot 2 holds "Someone else". Replace it?');
    await answerReplace(context, true);
    expect(scripted.requests[2]).toBe('POST p-wide index=1 replace=true');
    expect(state().outcome).toEqual({ kind: 'done', text: 'Stored "Wide shot" in slot 2 of the switcher.' });
  });

  it.each([
    ['a 409 about a free slot (a busy switcher)', { kind: 'slotUsed', message: 'Another macro is being stored.' } as const],
    ['a failed transfer', { kind: 'failed', message: 'The switcher refused the macro.' } as const],
  ])("shows the service's sentence after %s and asks nothing", async (_label, answer) => {
    scripted.storeAnswers = [answer];
    await storeInSwitcher(context);
    expect(state().replaceQuestion).toBeNull();
    expect(state().outcome).toEqual({ kind: 'failed', text: answer.message });
    expect(state().busy).toBeNull();
  });

  it('stays open while a store is under way', async () => {
    let answer: (value: MacroStoreAnswer) => void = () => undefined;
    context.client.storePresetMacro = () => new Promise((resolve) => (answer = resolve));
    const storing = storeInSwitcher(context);
    closeMacroDialog(context);
    expect(state()).toMatchObject({ open: true, busy: 'storing' });
    answer(stored(1, 'Wide shot'));
    await storing;
    closeMacroDialog(context);
    expect(state().open).toBe(false);
  });
});

describe('saving the macro file', () => {
  it('hands the file to the save with its name and type, and says where', async () => {
    await saveMacroFile(context);
    expect(scripted.saves).toEqual([{ name: 'Wide-shot-slot-1.xml', text: '<Profile/>', type: 'application/xml' }]);
    expect(state().outcome).toEqual({ kind: 'done', text: 'Saved the macro file Wide-shot-slot-1.xml.' });
  });

  it.each([
    ['a cancelled save dialog says nothing', { saved: false } as SaveOutcome, null],
    [
      "the Shell's warning",
      { saved: true, warning: 'Could not confirm the file is on the disk' } as SaveOutcome,
      { kind: 'failed', text: 'Could not confirm the file is on the disk' },
    ],
    ['a failed write', new Error('The disk is full'), { kind: 'failed', text: 'The disk is full' }],
  ])('%s', async (_label, outcome, said) => {
    scripted.saveOutcome = outcome;
    await saveMacroFile(context);
    expect(state().outcome).toEqual(said);
    expect(state().busy).toBeNull();
  });

  it('saves nothing when the service refuses the file', async () => {
    scripted.macroAnswer = async () => fail('There is no preset with the id p-wide.');
    await saveMacroFile(context);
    expect(scripted.saves).toEqual([]);
    expect(state().outcome).toEqual({ kind: 'failed', text: 'There is no preset with the id p-wide.' });
  });
});

it('a read for a closed dialog changes nothing', async () => {
  let answer: (value: Result<{ xml: string; headers: Record<string, string> }>) => void = () => undefined;
  scripted.macroAnswer = () => new Promise((resolve) => (answer = resolve));
  const reading = refreshMacroSize(context);
  closeMacroDialog(context);
  answer(ok({ xml: '', headers: headersFor(60) }));
  await reading;
  expect(state().size).toEqual({ kind: 'reading' });
});
