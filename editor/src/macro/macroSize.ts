// What a macro file holds, as the service's `Orvanta-Macro-*` headers tell it, and the words the
// dialog says about it: the counts, and past the size known to play, a lower rate that would fit.
import { fail, ok, type Result } from '../util/result';

export interface MacroSize {
  /** The rate the frames were computed at: the asked one, or the nearest lower that divides the switcher's. */
  animationRate: number;
  /** Switcher frames each frame waits. */
  sleepFrames: number;
  frames: number;
  ops: number;
  /** Above this many ops a macro is larger than any known to have played on a switcher. */
  opsWarning: number;
  /** The service refuses a macro above this many. */
  opsLimit: number;
}

const HEADERS: Record<keyof MacroSize, string> = {
  animationRate: 'orvanta-macro-animation-rate',
  sleepFrames: 'orvanta-macro-sleep-frames',
  frames: 'orvanta-macro-frames',
  ops: 'orvanta-macro-ops',
  opsWarning: 'orvanta-macro-ops-warning',
  opsLimit: 'orvanta-macro-ops-limit',
};

/** From the answer's headers (names in lower case); a missing or odd one fails naming it. */
export function macroSizeOf(headers: Record<string, string>): Result<MacroSize> {
  const size = {} as MacroSize;
  for (const [member, header] of Object.entries(HEADERS) as [keyof MacroSize, string][]) {
    const text = headers[header]?.trim() ?? '';
    if (!/^\d+$/.test(text)) {
      return fail(text === '' ? `The service did not say ${header} of the macro` : `The service said ${header} "${text}" of the macro`);
    }
    size[member] = Number(text);
  }
  return ok(size);
}

function plural(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** "24 frames, 130 steps at 30 frames a second (each waits 2 switcher frames)". */
export function sizeText(size: MacroSize): string {
  const wait = size.sleepFrames === 1 ? '' : ` (each waits ${size.sleepFrames} switcher frames)`;
  return `${plural(size.frames, 'frame', 'frames')}, ${plural(size.ops, 'step', 'steps')} at ${plural(size.animationRate, 'frame', 'frames')} a second${wait}`;
}

/** The rate differs from the one asked for: the nearest lower one that divides the switcher's was used. */
export function rateNote(size: MacroSize, askedRate: number | null): string | null {
  if (askedRate === null || askedRate === size.animationRate) return null;
  return `${askedRate} frames a second does not divide the switcher's ${size.animationRate * size.sleepFrames}; the macro moves at ${size.animationRate}.`;
}

/**
 * A rate that should bring the macro under the warning: the ops shrink about as the frames do, and
 * the rate has to divide the switcher's so every frame waits whole switcher frames. Null when the
 * macro is small enough, or already at one frame a second.
 */
export function lowerRateFor(size: MacroSize): number | null {
  if (size.ops <= size.opsWarning || size.animationRate <= 1) return null;
  const switcherRate = size.animationRate * size.sleepFrames;
  const wanted = Math.max(1, Math.min(size.animationRate - 1, Math.floor((size.animationRate * size.opsWarning) / size.ops)));
  for (let rate = wanted; rate > 1; rate -= 1) if (switcherRate % rate === 0) return rate;
  return 1;
}

export interface SizeWarning {
  text: string;
  /** The lower rate to offer, if there is one. */
  lowerRate: number | null;
}

export function sizeWarning(size: MacroSize): SizeWarning | null {
  if (size.ops <= size.opsWarning) return null;
  const lowerRate = lowerRateFor(size);
  const known = `This macro holds ${size.ops} steps, more than the ${size.opsWarning} of the largest macro known to play on a switcher; a switcher may refuse it.`;
  return { text: lowerRate === null ? known : `${known} At ${lowerRate} frames a second it would be smaller.`, lowerRate };
}
