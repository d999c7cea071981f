import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SwitcherState } from '../../src/client/records';
import { createLiveWatch, LIVE_WATCH_INTERVAL_MS } from '../../src/presets/liveWatch';
import { createEditorStore, type EditorStore } from '../../src/state';
import { createFrameStore } from '../../src/state/frameState';
import { fail, ok, type Result } from '../../src/util/result';

function stateAt(x: number): SwitcherState {
  return {
    superSources: [{ id: 0, boxes: [{ id: 0, enabled: true, source: 1, x, y: 0, size: 500, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 }] }],
    inputs: [],
  };
}

function setup() {
  const editor = createEditorStore();
  const frame = createFrameStore();
  let reads = 0;
  let answer: () => Result<SwitcherState> = () => ok(stateAt(reads));
  const client = {
    getSwitcherState: async () => {
      reads += 1;
      return answer();
    },
  };
  const watch = createLiveWatch({ client, editor, frame });
  const shownX = () => frame.getState().switcherSuperSources?.[0]?.boxes[0]?.x ?? null;
  return {
    editor,
    frame,
    watch,
    shownX,
    reads: () => reads,
    answerWith: (next: () => Result<SwitcherState>) => (answer = next),
  };
}

function startRecall(editor: EditorStore): void {
  editor.update((s) => void (s.recallRun = { sequence: s.recallSequence + 1, startedAt: performance.now(), durationMs: 2000 }));
}

function endRecall(editor: EditorStore): void {
  editor.update((s) => void (s.recallRun = null));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the live watch', () => {
  it('reads once with each poll while idle, and an unchanged answer changes nothing', async () => {
    const t = setup();
    t.answerWith(() => ok(stateAt(100)));
    t.watch.readWithPoll();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.reads()).toBe(1);
    expect(t.shownX()).toBe(100);
    const version = t.frame.getVersion();
    t.watch.readWithPoll();
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.reads()).toBe(2);
    expect(t.frame.getVersion()).toBe(version);
    t.watch.stop();
  });

  it('while a recall plays reads at least ten times a second, then once more after it ends, then stops', async () => {
    const t = setup();
    startRecall(t.editor);
    await vi.advanceTimersByTimeAsync(1000);
    const during = t.reads();
    expect(during).toBeGreaterThanOrEqual(10);
    expect(during).toBeLessThanOrEqual(1000 / LIVE_WATCH_INTERVAL_MS + 1);
    expect(t.shownX()).toBe(during);
    // The poll's reads stand aside meanwhile.
    t.watch.readWithPoll();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.reads()).toBe(during);

    endRecall(t.editor);
    await vi.advanceTimersByTimeAsync(1000);
    const after = t.reads();
    expect(after).toBeGreaterThan(during);
    expect(after).toBeLessThanOrEqual(during + 2);
    expect(t.shownX()).toBe(after);
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.reads()).toBe(after);
    t.watch.stop();
  });

  it('a newer recall taking over keeps the reads going', async () => {
    const t = setup();
    startRecall(t.editor);
    await vi.advanceTimersByTimeAsync(500);
    startRecall(t.editor);
    await vi.advanceTimersByTimeAsync(500);
    expect(t.reads()).toBeGreaterThanOrEqual(10);
    const before = t.reads();
    await vi.advanceTimersByTimeAsync(500);
    expect(t.reads()).toBeGreaterThanOrEqual(before + 5);
    t.watch.stop();
  });

  it('a failed read leaves the last picture', async () => {
    const t = setup();
    t.answerWith(() => ok(stateAt(300)));
    t.watch.readWithPoll();
    await vi.advanceTimersByTimeAsync(0);
    t.answerWith(() => fail('Failed to fetch'));
    t.watch.readWithPoll();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.shownX()).toBe(300);
    t.watch.stop();
  });

  it('once stopped it reads nothing more and takes no late answer', async () => {
    const t = setup();
    startRecall(t.editor);
    await vi.advanceTimersByTimeAsync(200);
    t.watch.stop();
    const reads = t.reads();
    const shown = t.shownX();
    await vi.advanceTimersByTimeAsync(2000);
    expect(t.reads()).toBe(reads);
    expect(t.shownX()).toBe(shown);
    t.watch.readWithPoll();
    startRecall(t.editor);
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.reads()).toBe(reads);
  });
});
