// The names stored in motion records and shown in the drop-down lists, in the order they are offered.

export interface EasingChoice {
  label: string;
  name: string;
  exponent: number | null;
}

export const EASINGS: readonly EasingChoice[] = [
  { label: 'Quadratic', name: 'ease-in-out-quadratic', exponent: 2 },
  { label: 'Bicubic', name: 'ease-in-out-cubic', exponent: 3 },
  { label: 'Quartic', name: 'ease-in-out-quartic', exponent: 4 },
  { label: 'Quintic', name: 'ease-in-out-quintic', exponent: 5 },
  { label: 'Linear', name: 'linear', exponent: null },
];

export const DEFAULT_EASING = 'ease-in-out-cubic';

export interface BehaviorChoice {
  label: string;
  name: string;
}

export const BEHAVIORS: readonly BehaviorChoice[] = [
  { label: 'Top left', name: 'top-left' },
  { label: 'Top centre', name: 'top-centre' },
  { label: 'Top right', name: 'top-right' },
  { label: 'Bottom left', name: 'bottom-left' },
  { label: 'Bottom centre', name: 'bottom-centre' },
  { label: 'Bottom right', name: 'bottom-right' },
  { label: 'Left centre', name: 'left-centre' },
  { label: 'Right centre', name: 'right-centre' },
  { label: 'Left', name: 'left' },
  { label: 'Right', name: 'right' },
  { label: 'Top', name: 'top' },
  { label: 'Bottom', name: 'bottom' },
  { label: 'Nearest edge', name: 'nearest-edge' },
  { label: 'Nearest corner', name: 'nearest-corner' },
  { label: 'Nearest centre', name: 'nearest-centre' },
];

export const DEFAULT_BEHAVIOR = 'nearest-edge';

export const SOURCE_TRANSITIONS = ['cut-midpoint', 'hide-cut'] as const;
export type SourceTransition = (typeof SOURCE_TRANSITIONS)[number];
export const DEFAULT_SOURCE_TRANSITION: SourceTransition = 'cut-midpoint';

/** The point of a box's own move at which a plain cut happens. */
export const CUT_POINT = 0.5;
