import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFrameStore } from '../../src/state/frameState';
import { createSelectionReporter, startSelectionReports } from '../../src/presets/selectionReport';
import { createEditorStore } from '../../src/state';
import { fail, ok, type Result } from '../../src/util/result';

/** Each report waits until the test answers it. */
function heldClient() {
  const sent: (string | null)[] = [];
  const pending: ((answer: Result<void>) => void)[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const client = {
    reportEditorSelection: (id: string | null) => {
      sent.push(id);
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      return new Promise<Result<void>>((resolve) =>
        pending.push((answer) => {
          inFlight -= 1;
          resolve(answer);
        }),
      );
    },
  };
  return {
    client,
    sent,
    mostInFlight: () => mostInFlight,
    async answer(answer: Result<void>) {
      pending.shift()!(answer);
      await vi.advanceTimersByTimeAsync(0);
    },
  };
}

function setup() {
  const editor = createEditorStore();
  const frame = createFrameStore();
  frame.update((s) => void (s.viewPresent = true));
  const held = heldClient();
  const logged: string[] = [];
  const reporter = createSelectionReporter({ client: held.client, editor, frame, log: (message, detail) => logged.push(`${message} ${detail}`) });
  return { editor, frame, held, logged, reporter, error: () => editor.getState().errors.selectionReportError };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the selection report', () => {
  it('sends one at a time, and reports asked for meanwhile collapse into the latest', async () => {
    const t = setup();
    t.reporter.reportSelection('a');
    t.reporter.reportSelection('b');
    t.reporter.reportSelection('c');
    expect(t.held.sent).toEqual(['a']);
    await t.held.answer(ok(undefined));
    expect(t.held.sent).toEqual(['a', 'c']);
    await t.held.answer(ok(undefined));
    expect(t.held.sent).toEqual(['a', 'c']);
    expect(t.held.mostInFlight()).toBe(1);
    await t.reporter.idle();
  });

  it('shows a failure of the latest id, drops an overtaken one to the console, and a success clears', async () => {
    const t = setup();
    t.reporter.reportSelection('a');
    t.reporter.reportSelection('b');
    await t.held.answer(fail('Daemon returned 503'));
    expect(t.error()).toBeNull();
    expect(t.logged).toEqual(['Could not report editor selection: Daemon returned 503']);
    await t.held.answer(fail('Failed to fetch'));
    expect(t.error()).toBe('Could not report editor selection to Companion: Failed to fetch');
    t.reporter.reportSelection('b');
    await t.held.answer(ok(undefined));
    expect(t.error()).toBeNull();
  });

  it('reports at once, every 3000 ms, on every change of the active preset, and none when the view goes', async () => {
    const t = setup();
    const stop = startSelectionReports(t.reporter, t.editor);
    expect(t.held.sent).toEqual([null]);
    await t.held.answer(ok(undefined));
    t.editor.update((s) => void (s.activePresetId = 'p-7'));
    expect(t.held.sent).toEqual([null, 'p-7']);
    await t.held.answer(ok(undefined));
    // Other changes of the editor do not report.
    t.editor.update((s) => void (s.selectedBox = 2));
    expect(t.held.sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.held.sent).toEqual([null, 'p-7', 'p-7']);
    await t.held.answer(ok(undefined));

    t.frame.update((s) => void (s.viewPresent = false));
    stop();
    expect(t.held.sent.at(-1)).toBeNull();
    await t.held.answer(fail('Failed to fetch'));
    // Nobody looks any more: the console hears of it, the banner does not.
    expect(t.error()).toBeNull();
    expect(t.logged).toEqual(['Could not report editor selection: Failed to fetch']);
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(t.held.sent).toHaveLength(4);
  });
});
