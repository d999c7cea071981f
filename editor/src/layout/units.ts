// Every stored quantity is in the switcher's SuperSource units.
export const X_RANGE = { min: -4800, max: 4800 } as const;
export const Y_RANGE = { min: -2700, max: 2700 } as const;
export const SIZE_RANGE = { min: 70, max: 1000 } as const;
export const CROP_VERTICAL_FULL = 18000;
export const CROP_HORIZONTAL_FULL = 32000;

/** Half the output's width and height in units. */
export const HALF_OUTPUT_WIDTH = 1600;
export const HALF_OUTPUT_HEIGHT = 900;

export const EDIT_STAGE = { width: 960, height: 540 } as const;
export const THUMBNAIL_STAGE = { width: 160, height: 90 } as const;

/**
 * Nearest whole number, halves towards positive infinity (2.5 → 3, −2.5 → −2), which is what
 * Math.round does. Adding 0 turns −0 into 0 so that records never carry a negative zero.
 */
export function roundHalfUp(value: number): number {
  return Math.round(value) + 0;
}
