/** A line across the stage, as drawn: its centre and its width, both in stage pixels. */
export interface DrawnLine {
  at: number;
  width: number;
}

/**
 * Where a 1-pixel line at `at` is drawn when each stage pixel covers `scale` device pixels: whole
 * device pixels wide (at least one) and starting on a device pixel's edge, so the line shows its own
 * colour instead of a blend of two half-covered pixels. It moves by less than one device pixel.
 */
export function crispLine(at: number, scale: number): DrawnLine {
  if (!(scale > 0) || !Number.isFinite(scale)) return { at, width: 1 };
  const devicePixels = Math.max(1, Math.round(scale));
  const start = Math.round(at * scale - devicePixels / 2);
  return { at: (start + devicePixels / 2) / scale, width: devicePixels / scale };
}
