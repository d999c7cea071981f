import type { GridSettings } from '../types';
import { visibleStageRect } from '../geometry';
import { gridCounts } from '../grid';
import { EDIT_STAGE } from '../units';
import type { EditorState } from '../../state';
import { gridLinePositions } from './guides';
import { boxLabel } from './labels';
import { objectRectForVisible } from './outline';
import {
  BOX_COLOURS,
  BOX_LABEL,
  BOX_OUTLINE_WIDTH,
  GRID_LINE_COLOUR,
  HANDLE_COLOUR,
  HANDLE_OUTLINE,
  HANDLE_SIZE,
  LABEL_FONT,
  SELECTION_BORDER,
  SOURCE_LABEL,
  STAGE_BACKGROUND,
} from './style';

/**
 * Everything the stage shows for one state, as plain numbers and texts in stage pixels: what the
 * page's first frame draws before its script (and the canvas library in it) has loaded.
 */
export interface StageSketch {
  width: number;
  height: number;
  background: string;
  grid: { xs: number[]; ys: number[]; colour: string };
  /** The shown boxes, in drawing order; `rect` is the rectangle the outline is centred on. */
  boxes: {
    rect: { left: number; top: number; width: number; height: number };
    fill: string;
    outline: string;
    outlineWidth: number;
    labels: { text: string; x: number; y: number; font: string; size: number; colour: string }[];
    selected: boolean;
  }[];
  selection: { border: string; handleSize: number; handleFill: string; handleOutline: string };
}

function gridOf(grid: GridSettings): StageSketch['grid'] {
  const { columns, rows } = gridCounts(grid);
  return { ...gridLinePositions(columns, rows), colour: GRID_LINE_COLOUR };
}

export function stageSketch(state: EditorState, labelFor: (source: number) => string): StageSketch {
  const { width, height } = EDIT_STAGE;
  const boxes: StageSketch['boxes'] = [];
  state.poses.forEach((pose, index) => {
    if (!pose.enabled) return;
    const visible = visibleStageRect(pose, width, height);
    const x = visible.left + visible.width / 2;
    const y = visible.top + visible.height / 2;
    const label = (style: typeof BOX_LABEL | typeof SOURCE_LABEL, text: string) => ({
      text,
      x,
      y: y + style.offset,
      font: `normal ${style.weight} ${style.size}px ${LABEL_FONT}`,
      size: style.size,
      colour: style.colour,
    });
    boxes.push({
      rect: objectRectForVisible(visible),
      fill: BOX_COLOURS[index]!.fill,
      outline: BOX_COLOURS[index]!.outline,
      outlineWidth: BOX_OUTLINE_WIDTH,
      labels: [label(BOX_LABEL, boxLabel(index)), label(SOURCE_LABEL, labelFor(pose.source))],
      selected: state.selectedBox === index,
    });
  });
  return {
    width,
    height,
    background: STAGE_BACKGROUND,
    grid: gridOf(state.grid),
    boxes,
    selection: { border: SELECTION_BORDER, handleSize: HANDLE_SIZE, handleFill: HANDLE_COLOUR, handleOutline: HANDLE_OUTLINE },
  };
}

/**
 * Draws a sketch into `canvas` shown `displayWidth` CSS pixels wide, as the stage draws the same
 * state: lines on whole device pixels, each box filled and then outlined, its labels centred, and the
 * selected box's border and handles in screen pixels.
 *
 * The page's first frame runs this function's own source text before any module has loaded, so it
 * uses nothing from outside its body.
 */
export function paintStageSketch(canvas: HTMLCanvasElement, sketch: StageSketch, displayWidth: number, density: number): void {
  const zoom = displayWidth / sketch.width;
  const shownHeight = Math.round((displayWidth * sketch.height) / sketch.width);
  canvas.style.width = `${displayWidth}px`;
  canvas.style.height = `${shownHeight}px`;
  canvas.width = displayWidth * density;
  canvas.height = shownHeight * density;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.fillStyle = sketch.background;
  ctx.fillRect(0, 0, canvas.width, canvas.height);

  const scale = zoom * density;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.strokeStyle = sketch.grid.colour;
  const crisp = (at: number) => {
    const devicePixels = Math.max(1, Math.round(scale));
    const start = Math.round(at * scale - devicePixels / 2);
    return { at: (start + devicePixels / 2) / scale, width: devicePixels / scale };
  };
  for (const x of sketch.grid.xs) {
    const line = crisp(x);
    ctx.lineWidth = line.width;
    ctx.beginPath();
    ctx.moveTo(line.at, 0);
    ctx.lineTo(line.at, sketch.height);
    ctx.stroke();
  }
  for (const y of sketch.grid.ys) {
    const line = crisp(y);
    ctx.lineWidth = line.width;
    ctx.beginPath();
    ctx.moveTo(0, line.at);
    ctx.lineTo(sketch.width, line.at);
    ctx.stroke();
  }

  for (const box of sketch.boxes) {
    const { left, top, width, height } = box.rect;
    ctx.fillStyle = box.fill;
    ctx.fillRect(left, top, width, height);
    ctx.lineWidth = box.outlineWidth;
    ctx.strokeStyle = box.outline;
    ctx.strokeRect(left, top, width, height);
  }
  for (const box of sketch.boxes) {
    for (const label of box.labels) {
      ctx.font = label.font;
      ctx.fillStyle = label.colour;
      ctx.textAlign = 'center';
      // Where the canvas library puts the baseline of a one-line text centred on a point: its line
      // box is 1.13 times the font size high, the baseline 0.222 of that above the box's bottom.
      ctx.textBaseline = 'alphabetic';
      ctx.fillText(label.text, label.x, label.y + label.size * 1.13 * (0.5 - 0.222));
    }
  }

  // Border and handles keep their size on screen whatever the zoom.
  ctx.setTransform(density, 0, 0, density, 0, 0);
  ctx.lineWidth = 1;
  for (const box of sketch.boxes) {
    if (!box.selected) continue;
    const width = (box.rect.width + box.outlineWidth) * zoom;
    const height = (box.rect.height + box.outlineWidth) * zoom;
    const cx = (box.rect.left + box.rect.width / 2) * zoom;
    const cy = (box.rect.top + box.rect.height / 2) * zoom;
    ctx.strokeStyle = sketch.selection.border;
    ctx.strokeRect(cx - (width + 1) / 2, cy - (height + 1) / 2, width + 1, height + 1);
    const size = sketch.selection.handleSize * zoom;
    ctx.fillStyle = sketch.selection.handleFill;
    ctx.strokeStyle = sketch.selection.handleOutline;
    for (const [fx, fy] of [[-0.5, -0.5], [0.5, -0.5], [-0.5, 0.5], [0.5, 0.5], [-0.5, 0], [0.5, 0], [0, -0.5], [0, 0.5]] as const) {
      const x = cx + fx * width - size / 2;
      const y = cy + fy * height - size / 2;
      ctx.fillRect(x, y, size, size);
      ctx.strokeRect(x, y, size, size);
    }
  }
}
