import { describe, expect, it } from 'vitest';
import { decideKey, nudgedRect, type KeyPress } from '../../../src/layout/stage/keyboard';
import { defaultGridSettings } from '../../../src/layout/grid';

describe('keyboard decisions', () => {
  const press = (over: Partial<KeyPress>): KeyPress => ({
    key: 'ArrowRight',
    metaKey: false,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
    targetTag: 'BODY',
    targetEditable: false,
    targetRole: null,
    ...over,
  });
  const ready = { stageExists: true, boxSelected: true };

  it.each([
    { name: 'Right', over: {}, expected: { kind: 'move', dx: 1, dy: 0 } },
    { name: 'Up', over: { key: 'ArrowUp' }, expected: { kind: 'move', dx: 0, dy: -1 } },
    { name: 'Control-Z', over: { key: 'z', ctrlKey: true }, expected: { kind: 'undo' } },
    { name: 'Command-Shift-Z', over: { key: 'Z', metaKey: true, shiftKey: true }, expected: { kind: 'redo' } },
    { name: 'a letter', over: { key: 'a' }, expected: { kind: 'ignore' } },
    { name: 'in a number field', over: { targetTag: 'INPUT' }, expected: { kind: 'ignore' } },
    { name: 'on a button', over: { key: 'z', ctrlKey: true, targetTag: 'BUTTON' }, expected: { kind: 'ignore' } },
    { name: 'in a drop-down', over: { targetTag: 'SELECT' }, expected: { kind: 'ignore' } },
    { name: 'in an editable element', over: { targetTag: 'DIV', targetEditable: true }, expected: { kind: 'ignore' } },
    { name: 'on an element acting as a button', over: { targetTag: 'DIV', targetRole: 'button' }, expected: { kind: 'ignore' } },
    { name: 'Shift-Right', over: { shiftKey: true }, expected: { kind: 'move', dx: 1, dy: 0 } },
    { name: 'on the stage holder', over: { targetTag: 'DIV' }, expected: { kind: 'move', dx: 1, dy: 0 } },
    // Alt with an arrow belongs to the library: the next or previous preset, or with Shift its order.
    ...['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'].flatMap((key) => [
      { name: `Alt-${key}`, over: { key, altKey: true }, expected: { kind: 'ignore' } },
      { name: `Alt-Shift-${key}`, over: { key, altKey: true, shiftKey: true }, expected: { kind: 'ignore' } },
    ]),
  ])('$name', ({ over, expected }) => {
    expect(decideKey(press(over), ready)).toEqual(expected);
  });

  it('ignores every key while no box is selected or there is no stage', () => {
    expect(decideKey(press({ key: 'z', ctrlKey: true }), { stageExists: true, boxSelected: false })).toEqual({ kind: 'ignore' });
    expect(decideKey(press({}), { stageExists: false, boxSelected: true })).toEqual({ kind: 'ignore' });
  });

  it('moves a cell and snaps the other axis with snapping, a pixel without', () => {
    const rect = { left: 288, top: 162, width: 384, height: 216 };
    expect(nudgedRect(rect, 1, 0, true, defaultGridSettings())).toEqual({ ...rect, left: 360, top: 168.75 });
    expect(nudgedRect(rect, 0, -1, true, defaultGridSettings())).toEqual({ ...rect, left: 300, top: 135 });
    expect(nudgedRect(rect, -1, 0, false, defaultGridSettings())).toEqual({ ...rect, left: 287 });
  });
});
