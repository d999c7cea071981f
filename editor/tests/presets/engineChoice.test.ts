import { describe, expect, it } from 'vitest';
import { createFrameStore, type FrameState } from '../../src/state/frameState';
import { chooseEngine, followDualEngine, resetSelectedEngine } from '../../src/presets/engineChoice';
import { createEditorStore } from '../../src/state';

describe('the engine choice', () => {
  it.each([
    ['the second engine goes', (s: FrameState): void => void (s.superSourceIds = [0])],
    ['a connect starts', (s: FrameState): void => void (s.connectUnderWay = true)],
    ['the switcher disconnects', (s: FrameState): void => void (s.currentStatus = { mode: 'mock', connection: 'disconnected' })],
    ['the status is lost', (s: FrameState): void => void (s.currentStatus = null)],
  ] as const)('returns to SuperSource 1 when %s', (_name, change) => {
    const editor = createEditorStore();
    const frame = createFrameStore();
    frame.update((s) => {
      s.currentStatus = { mode: 'mock', connection: 'connected' };
      s.superSourceIds = [0, 1];
    });
    const stop = followDualEngine(editor, frame);
    chooseEngine(editor, 1);
    frame.update((s) => void (s.verifiedPresetIds = ['x']));
    expect(editor.getState().selectedEngine).toBe(1);
    frame.update(change);
    expect(editor.getState().selectedEngine).toBe(0);
    stop();
  });

  it('is reset by the connect itself', () => {
    const editor = createEditorStore();
    chooseEngine(editor, 1);
    resetSelectedEngine(editor);
    expect(editor.getState().selectedEngine).toBe(0);
  });
});
