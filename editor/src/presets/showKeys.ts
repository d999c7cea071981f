/** What an operator can do from the keyboard (and the Shell's Show menu) while running a show. */
export type ShowAction = 'new-preset' | 'preview' | 'apply' | 'next-preset' | 'previous-preset';

export interface ShowKeyPress {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/** Command on macOS, Control elsewhere: the platform's own key for an application's commands. */
export interface KeyPlatform {
  mac: boolean;
}

interface Shortcut {
  /** The key as the browser names it, in lower case for letters. */
  key: string;
  /** With the platform's command key, or with Alt. */
  modifier: 'command' | 'alt';
  /** How the key is written after the modifier in a tooltip, elsewhere and on macOS. */
  label: string;
  macLabel: string;
}

const SHORTCUTS: Record<ShowAction, Shortcut> = {
  'new-preset': { key: 'n', modifier: 'command', label: 'N', macLabel: 'N' },
  preview: { key: 'p', modifier: 'command', label: 'P', macLabel: 'P' },
  apply: { key: 'enter', modifier: 'command', label: 'Enter', macLabel: '↩' },
  'next-preset': { key: 'arrowdown', modifier: 'alt', label: 'Down', macLabel: '↓' },
  'previous-preset': { key: 'arrowup', modifier: 'alt', label: 'Up', macLabel: '↑' },
};

const ACTIONS = Object.keys(SHORTCUTS) as ShowAction[];

function hasOnly(press: ShowKeyPress, modifier: Shortcut['modifier'], platform: KeyPlatform): boolean {
  const command = modifier === 'command';
  const wanted = {
    alt: !command,
    ctrl: command && !platform.mac,
    meta: command && platform.mac,
  };
  // Any other modifier makes it another key: Alt+Shift+Up belongs to the library's reordering.
  return press.altKey === wanted.alt && press.ctrlKey === wanted.ctrl && press.metaKey === wanted.meta && !press.shiftKey;
}

/** The show action a key press asks for, or null when the key is not one of the show's. */
export function showActionOfKey(press: ShowKeyPress, platform: KeyPlatform): ShowAction | null {
  const key = press.key.toLowerCase();
  return ACTIONS.find((action) => SHORTCUTS[action].key === key && hasOnly(press, SHORTCUTS[action].modifier, platform)) ?? null;
}

/** The shortcut as a tooltip writes it: "Ctrl+N" on Linux and Windows, "⌘N" on macOS. */
export function shortcutText(action: ShowAction, platform: KeyPlatform): string {
  const { modifier, label, macLabel } = SHORTCUTS[action];
  if (platform.mac) return `${modifier === 'command' ? '⌘' : '⌥'}${macLabel}`;
  return `${modifier === 'command' ? 'Ctrl' : 'Alt'}+${label}`;
}

/** A control's tooltip followed by its shortcut. */
export function withShortcut(tooltip: string, action: ShowAction, platform: KeyPlatform): string {
  return `${tooltip} (${shortcutText(action, platform)})`;
}

/** Read from the browser: macOS names itself in the platform (or, in newer browsers, the user agent). */
export function pagePlatform(host: { navigator?: { platform?: string; userAgent?: string } } = globalThis): KeyPlatform {
  const navigator = host.navigator;
  const name = navigator?.platform || navigator?.userAgent || '';
  return { mac: /Mac|iPhone|iPad/.test(name) };
}

/**
 * The preset a step through the library lands on, in the library's own order. With no active preset
 * (or one no longer listed) Down starts at the top and Up at the bottom; the ends do not wrap, so a
 * held key never jumps from the last preset of the show back to its first.
 */
export function neighbourPresetId(library: readonly { id: string }[], activeId: string | null, step: 1 | -1): string | null {
  if (library.length === 0) return null;
  const at = activeId === null ? -1 : library.findIndex((entry) => entry.id === activeId);
  if (at === -1) return library[step === 1 ? 0 : library.length - 1]!.id;
  return library[at + step]?.id ?? null;
}
