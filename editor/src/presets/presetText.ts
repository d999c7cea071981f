// Names and texts of the preset library.

export const UNTITLED_PRESET = 'Untitled preset';
export const PRESET_NAME_MAX = 80;

/**
 * The time of day in the user's locale, always on a 24-hour clock with seconds (14:03:27), so that
 * presets made within the same minute get different names.
 */
export function timeOfDay(at: Date): string {
  return at.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23' });
}

export function newPresetName(at: Date): string {
  return `Layout ${timeOfDay(at)}`;
}

export function capturedPresetName(at: Date): string {
  return `Captured ${timeOfDay(at)}`;
}

/** The name a rename stores: trimmed; blank text stores nothing. */
export function renamedName(text: string): string | null {
  const name = text.trim();
  return name === '' ? null : name;
}

// Made when first needed: building a date format costs the page's first frame several milliseconds,
// and that frame lists no preset yet.
let createdAtFormat: Intl.DateTimeFormat | null = null;

/** A medium date and time in the user's locale; a time that cannot be read is shown as it came. */
export function createdAtText(createdAt: string): string {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return createdAt;
  createdAtFormat ??= new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'medium' });
  return createdAtFormat.format(at);
}

/** The filter keeps names that contain its text, in any case; an empty filter keeps every name. */
export function matchesFilter(name: string, filter: string): boolean {
  return filter === '' || name.toLocaleLowerCase().includes(filter.toLocaleLowerCase());
}
