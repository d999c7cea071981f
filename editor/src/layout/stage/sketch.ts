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
 * page's first frame shows of the stage before its script (and the canvas library in it) has loaded.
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
