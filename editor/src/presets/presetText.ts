// Names and texts of the preset library.

export const UNTITLED_PRESET = 'Untitled preset';
export const PRESET_NAME_MAX = 80;

// One format for each locale asked for; `undefined` is the user's own.
const timeFormats = new Map<string | undefined, Intl.DateTimeFormat>();

/**
 * The time of day as the user's locale writes it, with its own hour cycle (2:03:27 PM, 14:03:27):
 * the medium time, which holds the seconds, so that presets made within the same minute get
 * different names. The no-break spaces some locales put before "AM" and "PM" become plain ones, so
 * that a name can be typed or filtered for as it reads.
 */
export function timeOfDay(at: Date, locale?: string): string {
  let format = timeFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { timeStyle: 'medium' });
    timeFormats.set(locale, format);
  }
  return format.format(at).replace(/[\u00a0\u202f]/g, ' ');
}

export function newPresetName(at: Date, locale?: string): string {
  return `Layout ${timeOfDay(at, locale)}`;
}

export function capturedPresetName(at: Date, locale?: string): string {
  return `Captured ${timeOfDay(at, locale)}`;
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
