import { describe, expect, it } from 'vitest';
import { neighbourPresetId, pagePlatform, shortcutText, showActionOfKey, withShortcut, type ShowKeyPress } from '../../src/presets/showKeys';

const LINUX = { mac: false };
const MAC = { mac: true };

function press(key: string, modifiers: Partial<Omit<ShowKeyPress, 'key'>> = {}): ShowKeyPress {
  return { key, altKey: false, ctrlKey: false, metaKey: false, shiftKey: false, ...modifiers };
}

describe('which show action a key asks for', () => {
  it.each([
    ['Ctrl+N', press('n', { ctrlKey: true }), LINUX, 'new-preset'],
    ['Ctrl+N with Caps Lock', press('N', { ctrlKey: true }), LINUX, 'new-preset'],
    ['Ctrl+P', press('p', { ctrlKey: true }), LINUX, 'preview'],
    ['Ctrl+Enter', press('Enter', { ctrlKey: true }), LINUX, 'apply'],
    ['Alt+Down', press('ArrowDown', { altKey: true }), LINUX, 'next-preset'],
    ['Alt+Up', press('ArrowUp', { altKey: true }), LINUX, 'previous-preset'],
    ['Cmd+N on macOS', press('n', { metaKey: true }), MAC, 'new-preset'],
    ['Cmd+Enter on macOS', press('Enter', { metaKey: true }), MAC, 'apply'],
    ['Option+Down on macOS', press('ArrowDown', { altKey: true }), MAC, 'next-preset'],
    ['Ctrl+N on macOS is not the command key', press('n', { ctrlKey: true }), MAC, null],
    ['Meta+N elsewhere is not the command key', press('n', { metaKey: true }), LINUX, null],
    ['N alone', press('n'), LINUX, null],
    ['Enter alone', press('Enter'), LINUX, null],
    ['Down alone', press('ArrowDown'), LINUX, null],
    ['Ctrl+Shift+N', press('n', { ctrlKey: true, shiftKey: true }), LINUX, null],
    ['Ctrl+Alt+P', press('p', { ctrlKey: true, altKey: true }), LINUX, null],
    ['Alt+Shift+Down, which reorders the library', press('ArrowDown', { altKey: true, shiftKey: true }), LINUX, null],
    ['Alt+Shift+Up, which reorders the library', press('ArrowUp', { altKey: true, shiftKey: true }), MAC, null],
    ['Ctrl+Alt+Down', press('ArrowDown', { altKey: true, ctrlKey: true }), LINUX, null],
    ['Alt+Left', press('ArrowLeft', { altKey: true }), LINUX, null],
    ['Ctrl+Z, the stage\u2019s undo', press('z', { ctrlKey: true }), LINUX, null],
  ] as const)('%s', (_name, key, platform, action) => {
    expect(showActionOfKey(key, platform)).toBe(action);
  });
});

describe('the shortcut in a tooltip', () => {
  it.each([
    ['new-preset', 'Ctrl+N', '⌘N'],
    ['preview', 'Ctrl+P', '⌘P'],
    ['apply', 'Ctrl+Enter', '⌘↩'],
    ['next-preset', 'Alt+Down', '⌥↓'],
    ['previous-preset', 'Alt+Up', '⌥↑'],
  ] as const)('%s reads %s, and %s on macOS', (action, elsewhere, mac) => {
    expect(shortcutText(action, LINUX)).toBe(elsewhere);
    expect(shortcutText(action, MAC)).toBe(mac);
  });

  it('follows the tooltip', () => {
    expect(withShortcut('Apply to mock ATEM', 'apply', LINUX)).toBe('Apply to mock ATEM (Ctrl+Enter)');
  });

  it.each([
    ['a Linux browser', { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' }, false],
    ['a Mac', { platform: 'MacIntel', userAgent: '' }, true],
    ['a browser that hides its platform', { platform: '', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' }, true],
    ['no navigator at all', undefined, false],
  ])('reads the platform of %s', (_name, navigator, mac) => {
    expect(pagePlatform({ navigator })).toEqual({ mac });
  });
});

describe('the next and previous preset', () => {
  const library = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  it.each([
    ['next after the first', 'a', 1, 'b'],
    ['previous before the last', 'c', -1, 'b'],
    ['next after the last stays', 'c', 1, null],
    ['previous before the first stays', 'a', -1, null],
    ['next with none active starts at the top', null, 1, 'a'],
    ['previous with none active starts at the bottom', null, -1, 'c'],
    ['next when the active preset is gone starts at the top', 'gone', 1, 'a'],
  ] as const)('%s', (_name, active, step, expected) => {
    expect(neighbourPresetId(library, active, step)).toBe(expected);
  });

  it('finds nothing in an empty library', () => {
    expect(neighbourPresetId([], null, 1)).toBeNull();
    expect(neighbourPresetId([], 'a', -1)).toBeNull();
  });
});
