import { EASINGS } from './names';

const FALLBACK_EXPONENT = 3;

/** Eased progress for p in 0..1: symmetric ease-in-out power curves, or the identity for "linear". */
export function easeProgress(p: number, easing: string): number {
  if (easing === 'linear') return p;
  const n = EASINGS.find((choice) => choice.name === easing)?.exponent ?? FALLBACK_EXPONENT;
  return p < 0.5 ? 2 ** (n - 1) * p ** n : 1 - (2 - 2 * p) ** n / 2;
}
