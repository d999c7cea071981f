// The stage's look. The box colours tell the four boxes apart at a glance; they never change with
// the selection, and the boxes are always drawn in their own order.
export const STAGE_BACKGROUND = '#0c151d';
export const GRID_LINE_COLOUR = '#1c3341';
export const GUIDE_COLOUR = '#fbbf24';
export const GUIDE_DASH = [6, 4];
export const HANDLE_COLOUR = '#fbbf24';
export const HANDLE_OUTLINE = '#172033';
export const HANDLE_SIZE = 13;
/** The area around a handle that a touch can take it by: the canvas's own default. */
export const HANDLE_TOUCH_SIZE = 24;
export const SELECTION_BORDER = '#fbbf24';
export const BOX_OUTLINE_WIDTH = 3;
export const LABEL_FONT = 'ui-monospace, SFMono-Regular, Menlo, monospace';
/** `offset` puts the label's centre that far below the box's centre. */
export const BOX_LABEL = { colour: '#9db1c0', size: 13, weight: 'bold', offset: -18 } as const;
export const SOURCE_LABEL = { colour: '#f8fafc', size: 22, weight: 'normal', offset: 12 } as const;
export type LabelStyle = typeof BOX_LABEL | typeof SOURCE_LABEL;

/**
 * A label's one line of text: its box is `height` times the font size high, and the baseline lies
 * `baseline` of that box's height above its bottom. The canvas labels are given these, so the markup
 * drawing of the first frame puts its text where the canvas does.
 */
export const LABEL_LINE = { height: 1.13, baseline: 0.222 } as const;
/** The size the canvas labels measure their text at, whatever size they draw it at. */
export const LABEL_MEASURE_SIZE = 400;

/** A label's font as a canvas context or CSS names it. */
export function labelFont(style: LabelStyle, size: number = style.size): string {
  return `normal ${style.weight} ${size}px ${LABEL_FONT}`;
}

/** Every font the stage's labels are drawn or measured in: drawn sizes first, then measured. */
export function labelFonts(): string[] {
  const styles = [BOX_LABEL, SOURCE_LABEL];
  return [...styles.map((style) => labelFont(style)), ...styles.map((style) => labelFont(style, LABEL_MEASURE_SIZE))];
}

export const BOX_COLOURS = [
  { fill: 'rgba(139, 94, 60, 0.18)', outline: 'rgb(139, 94, 60)' },
  { fill: 'rgba(201, 90, 90, 0.18)', outline: 'rgb(201, 90, 90)' },
  { fill: 'rgba(217, 143, 61, 0.18)', outline: 'rgb(217, 143, 61)' },
  { fill: 'rgba(215, 185, 75, 0.18)', outline: 'rgb(215, 185, 75)' },
] as const;
