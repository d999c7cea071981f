import { ERROR_SLOTS, type EditorStore, type ErrorSlot, type UnsavedFlag } from './editorState';

// The banner's error slots and the unsaved-change flags. Setting them never enters the edit
// history: they report on the layout, they are not part of it.

export function setError(store: EditorStore, slot: ErrorSlot, message: string | null): void {
  store.update((s) => {
    s.errors[slot] = message;
  });
}

export function dismissErrors(store: EditorStore): void {
  store.update((s) => {
    for (const slot of ERROR_SLOTS) s.errors[slot] = null;
  });
}

export function setFlag(store: EditorStore, flag: UnsavedFlag, value: boolean): void {
  store.update((s) => {
    s.flags[flag] = value;
  });
}
