import { serviceIsDown } from '../client/serviceRecovery';
import type { EditorStore } from '../state';
import type { FrameStore } from '../state/frameState';
import type { PreviewSurface } from '../layout/stage/previewSurface';
import { loadPreset } from './loading';
import type { PresetContext } from './presetContext';
import { canPreview, previewLayout, type PreviewClient } from './previewPlayer';
import { applyToSwitcher, canApply, type RecallClient } from './recall';
import { neighbourPresetId, pagePlatform, showActionOfKey, type KeyPlatform, type ShowAction } from './showKeys';
import { createPresetFromStage } from './storing';

export interface ShowActionDeps {
  library: PresetContext;
  client: RecallClient & PreviewClient;
  editor: EditorStore;
  frame: FrameStore;
  stage(): PreviewSurface | null;
}

/**
 * Runs an action as its button would: a key or a menu item does nothing that the button, disabled
 * at that moment, would not do.
 */
export async function runShowAction(deps: ShowActionDeps, action: ShowAction): Promise<void> {
  const { editor, frame } = deps;
  switch (action) {
    case 'new-preset':
      await createPresetFromStage(deps.library);
      return;
    case 'preview':
      if (canPreview(editor.getState(), frame.getState())) await previewLayout(deps);
      return;
    case 'apply':
      if (canApply(editor.getState(), { ...frame.getState(), serviceDown: serviceIsDown(frame.getState().serviceRecovery) }))
        await applyToSwitcher(deps);
      return;
    case 'next-preset':
    case 'previous-preset': {
      const { presetLibrary, activePresetId } = editor.getState();
      const id = neighbourPresetId(presetLibrary, activePresetId, action === 'next-preset' ? 1 : -1);
      if (id !== null) await loadPreset(deps.library, id);
      return;
    }
  }
}

/** The Shell's Show menu sends these; each runs the action of the same key. */
export const MENU_ACTIONS = {
  'native-menu-new-preset': 'new-preset',
  'native-menu-preview': 'preview',
  'native-menu-apply': 'apply',
  'native-menu-next-preset': 'next-preset',
  'native-menu-previous-preset': 'previous-preset',
} as const satisfies Record<string, ShowAction>;

export function menuActionHandlers(deps: ShowActionDeps): Record<keyof typeof MENU_ACTIONS, () => void> {
  const entries = Object.entries(MENU_ACTIONS).map(([event, action]) => [event, () => void runShowAction(deps, action)]);
  return Object.fromEntries(entries) as Record<keyof typeof MENU_ACTIONS, () => void>;
}

// Inputs that take no typing: their keys can still be the show's.
const NON_TYPING_INPUTS = new Set(['checkbox', 'radio', 'range', 'button', 'submit', 'reset', 'file', 'color', 'image']);

/** A field being typed into, or a list choosing with the keys, keeps every key for itself. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement) return !NON_TYPING_INPUTS.has(target.type.toLowerCase());
  return false;
}

/**
 * The page takes the show's keys itself, inside the Shell (whose menu only shows them) and in a
 * plain browser alike, so that the text-field rule holds in both. A modal dialog keeps its keys.
 */
export function installShowKeys(deps: ShowActionDeps, target: Window = window, platform: KeyPlatform = pagePlatform()): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || isTypingTarget(event.target)) return;
    if (event.target instanceof Element && event.target.closest('dialog[open]')) return;
    const action = showActionOfKey(event, platform);
    if (action === null) return;
    // Taken even when the action cannot run now: Ctrl+P must never open the print dialog instead.
    event.preventDefault();
    // A held key would make a preset, or start a recall, on every repeat.
    if (event.repeat) return;
    void runShowAction(deps, action);
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}
