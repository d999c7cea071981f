// What the macro dialog asks for and how the service is told it: the query of the macro file and the
// body of a store, with the dialog's own checks before anything is sent.

/** The switcher's macro pool as users count it: slot 1 is the switcher's index 0. */
export const MACRO_SLOTS = 100;
/** The switcher's name field holds this many bytes with its terminating zero left out. */
export const MACRO_NAME_MAX_BYTES = 63;
export const SWITCHER_RATE_MAX = 240;
export const ANIMATION_RATE_MAX = 60;
/** The start a recall would have: whatever the switcher's engine holds now. */
export const FROM_SWITCHER = 'switcher';

export interface MacroChoices {
  /** The SuperSource engine, 0 or 1. */
  engine: number;
  /** `switcher`, or the id of the preset whose layout the move starts from. */
  from: string;
  /** 1–100, as users count. */
  slot: number;
  name: string;
  /** The switcher's video frame rate as typed; blank leaves it to the service (the show's rate). */
  switcherFrameRate: string;
  /** The rate the macro's frames are computed at, as typed; blank is the show's. */
  animationRate: string;
}

/** The dialog's first choices for the active preset: its name, the engine in use, the show's rate for both rates. */
export function initialMacroChoices(presetName: string, engine: number, showRateHz: number | null): MacroChoices {
  const rate = showRateHz === null ? '' : String(showRateHz);
  return { engine, from: FROM_SWITCHER, slot: 1, name: macroNameOf(presetName), switcherFrameRate: rate, animationRate: rate };
}

const encoder = new TextEncoder();

function byteLength(text: string): number {
  return encoder.encode(text).length;
}

/** A preset's name cut to what a macro's name can hold, between characters (as the service cuts it). */
export function macroNameOf(presetName: string): string {
  let name = '';
  for (const character of presetName) {
    if (byteLength(name + character) > MACRO_NAME_MAX_BYTES) break;
    name += character;
  }
  return name;
}

function wholeNumber(text: string): number | null {
  const trimmed = text.trim();
  return /^\d+$/.test(trimmed) ? Number(trimmed) : null;
}

function rateProblem(text: string, max: number, what: string): string | null {
  if (text.trim() === '') return null;
  const rate = wholeNumber(text);
  return rate === null || rate < 1 || rate > max ? `${what} must be a whole number of frames a second from 1 to ${max}.` : null;
}

/** What keeps the choices from being sent, as a sentence; null when they can be. */
export function choicesProblem(choices: MacroChoices): string | null {
  if (choices.name.trim() === '') return 'The macro needs a name.';
  const bytes = byteLength(choices.name);
  if (bytes > MACRO_NAME_MAX_BYTES) return `The macro's name may hold at most ${MACRO_NAME_MAX_BYTES} bytes; this one has ${bytes}.`;
  if (!Number.isInteger(choices.slot) || choices.slot < 1 || choices.slot > MACRO_SLOTS) {
    return `The slot must be a whole number from 1 to ${MACRO_SLOTS}.`;
  }
  return (
    rateProblem(choices.switcherFrameRate, SWITCHER_RATE_MAX, "The switcher's frame rate") ??
    rateProblem(choices.animationRate, ANIMATION_RATE_MAX, "The macro's animation rate")
  );
}

/** The members both the file's query and a store's body carry; rates left blank are left out. */
function requestMembers(choices: MacroChoices): Record<string, string | number> {
  const members: Record<string, string | number> = {
    superSourceId: choices.engine,
    from: choices.from,
    index: choices.slot - 1,
    name: choices.name,
  };
  const switcherRate = wholeNumber(choices.switcherFrameRate);
  if (switcherRate !== null) members.switcherFrameRate = switcherRate;
  const animationRate = wholeNumber(choices.animationRate);
  if (animationRate !== null) members.animationRate = animationRate;
  return members;
}

/** The query of the macro file's GET. */
export function macroQuery(choices: MacroChoices): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(requestMembers(choices))) query.set(name, String(value));
  return query.toString();
}

/** The body of a store; `replace` says the user agreed to overwrite a used slot. */
export function macroStoreBody(choices: MacroChoices, replace: boolean): Record<string, unknown> {
  return { ...requestMembers(choices), replace };
}

/**
 * The choices the frame and op counts depend on: the slot and the name change neither, so typing a
 * name reads nothing again.
 */
export function sizeKey(choices: MacroChoices): string {
  return JSON.stringify([choices.engine, choices.from, choices.switcherFrameRate.trim(), choices.animationRate.trim()]);
}

/** The saved file's name: the macro's name in ASCII letters and digits, then its slot. */
export function macroFileName(choices: MacroChoices): string {
  const stem = choices.name
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
  return `${stem || 'macro'}-slot-${choices.slot}.xml`;
}

export const MACRO_FILE_MEDIA_TYPE = 'application/xml';
export const MACRO_FILE_FILTER = { name: 'ATEM macro', extensions: ['xml'] };
