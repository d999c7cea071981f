import type { BoxPose, GridSettings, StageRect } from '../types';
import { visibleStageRect } from '../geometry';
import { gridCounts, type HandleName } from '../grid';
import { EDIT_STAGE } from '../units';
import type { CropHandle } from './cropFromStage';
import { gridLinePositions, type GuidePositions } from './guides';
import { boxLabel } from './labels';
import { objectRectForVisible } from './outline';
import {
  BOX_COLOURS,
  BOX_LABEL,
  BOX_OUTLINE_WIDTH,
  GRID_LINE_COLOUR,
  GUIDE_COLOUR,
  GUIDE_DASH,
  HANDLE_COLOUR,
  HANDLE_OUTLINE,
  HANDLE_SIZE,
  LABEL_LINE,
  SELECTION_BORDER,
  SOURCE_LABEL,
  STAGE_BACKGROUND,
  labelFont,
  type LabelStyle,
} from './style';

/** What of the editing state the stage shows. */
export interface StageView {
  poses: readonly BoxPose[];
  selectedBox: number | null;
  grid: GridSettings;
}

/** Where a label goes: `x` and `y` are its centre, `baseline` where its text stands. */
export interface LabelPlace {
  x: number;
  y: number;
  baseline: number;
}

export interface SceneLabel extends LabelPlace {
  text: string;
  font: string;
  size: number;
  colour: string;
}

/** Where a box goes on the stage. */
export interface BoxPlace {
  /** The part the viewer sees, the outline's outer edge included. */
  visible: StageRect;
  /** The rectangle the outline is centred on. */
  rect: StageRect;
  /** The box number's label, then the source's. */
  labels: LabelPlace[];
}

export interface SceneBox extends BoxPlace {
  index: number;
  /** A hidden box keeps its place, so that showing it again draws it where it was. */
  shown: boolean;
  fill: string;
  outline: string;
  outlineWidth: number;
  labels: SceneLabel[];
}

export type CornerHandle = Exclude<HandleName, CropHandle>;

/** A handle's place on the selected box's border, as shares of its width and height from its centre. */
export type HandleSpot = { x: number; y: number } & ({ name: CornerHandle; crops: false } | { name: CropHandle; crops: true });

/** The selected box's handles in drawing order: the corners resize, the edge middles crop. */
export const HANDLES: readonly HandleSpot[] = [
  { name: 'tl', x: -0.5, y: -0.5, crops: false },
  { name: 'tr', x: 0.5, y: -0.5, crops: false },
  { name: 'bl', x: -0.5, y: 0.5, crops: false },
  { name: 'br', x: 0.5, y: 0.5, crops: false },
  { name: 'ml', x: -0.5, y: 0, crops: true },
  { name: 'mr', x: 0.5, y: 0, crops: true },
  { name: 'mt', x: 0, y: -0.5, crops: true },
  { name: 'mb', x: 0, y: 0.5, crops: true },
];

/** A handle as drawn: a square of `size` stage pixels centred on `x`, `y`. */
export interface SceneHandle {
  name: HandleName;
  x: number;
  y: number;
  size: number;
}

export interface SceneSelection {
  box: number;
  /** The border drawn around the box, on the outline's outer edge. */
  border: StageRect;
  colour: string;
  handles: SceneHandle[];
  handleFill: string;
  handleOutline: string;
}

/** Lines across the whole stage: vertical ones at `xs`, horizontal ones at `ys`. */
export interface SceneLines extends GuidePositions {
  colour: string;
  /** Dash and gap lengths, or none for a solid line. */
  dash: readonly number[] | null;
}

/** Everything the stage shows for one state, in stage pixels. */
export interface Scene {
  width: number;
  height: number;
  background: string;
  grid: SceneLines;
  /** Every box in box order, which is also the drawing order. */
  boxes: SceneBox[];
  selection: SceneSelection | null;
  guides: SceneLines;
}

const LABEL_STYLES: readonly LabelStyle[] = [BOX_LABEL, SOURCE_LABEL];

/** How far below a label's centre its baseline lies. */
function baselineBelowCentre(size: number): number {
  return size * LABEL_LINE.height * (0.5 - LABEL_LINE.baseline);
}

/** Both labels on the visible part's centre, each moved by its own offset. */
export function boxPlace(visible: StageRect): BoxPlace {
  const x = visible.left + visible.width / 2;
  const centre = visible.top + visible.height / 2;
  return {
    visible,
    rect: objectRectForVisible(visible),
    labels: LABEL_STYLES.map((style) => {
      const y = centre + style.offset;
      return { x, y, baseline: y + baselineBelowCentre(style.size) };
    }),
  };
}

export function sceneBox(index: number, pose: BoxPose, shown: boolean, labelFor: (source: number) => string): SceneBox {
  const place = boxPlace(visibleStageRect(pose, EDIT_STAGE.width, EDIT_STAGE.height));
  const texts = [boxLabel(index), labelFor(pose.source)];
  const colours = BOX_COLOURS[index]!;
  return {
    ...place,
    index,
    shown,
    fill: colours.fill,
    outline: colours.outline,
    outlineWidth: BOX_OUTLINE_WIDTH,
    labels: place.labels.map((at, which) => {
      const style = LABEL_STYLES[which]!;
      return { ...at, text: texts[which]!, font: labelFont(style), size: style.size, colour: style.colour };
    }),
  };
}

export function sceneSelection(box: SceneBox): SceneSelection {
  const half = box.outlineWidth / 2;
  const border = {
    left: box.rect.left - half,
    top: box.rect.top - half,
    width: box.rect.width + box.outlineWidth,
    height: box.rect.height + box.outlineWidth,
  };
  const centreX = border.left + border.width / 2;
  const centreY = border.top + border.height / 2;
  return {
    box: box.index,
    border,
    colour: SELECTION_BORDER,
    handles: HANDLES.map(({ name, x, y }) => ({ name, x: centreX + x * border.width, y: centreY + y * border.height, size: HANDLE_SIZE })),
    handleFill: HANDLE_COLOUR,
    handleOutline: HANDLE_OUTLINE,
  };
}

export function sceneGrid(grid: GridSettings): SceneLines {
  const { columns, rows } = gridCounts(grid);
  return { ...gridLinePositions(columns, rows), colour: GRID_LINE_COLOUR, dash: null };
}

export function sceneGuides(positions: GuidePositions): SceneLines {
  return { xs: positions.xs, ys: positions.ys, colour: GUIDE_COLOUR, dash: GUIDE_DASH };
}

const NO_GUIDES: GuidePositions = { xs: [], ys: [] };

/** Only a shown box is selected: a hidden one cannot be taken by its handles. */
export function stageScene(view: StageView, labelFor: (source: number) => string, guides: GuidePositions = NO_GUIDES): Scene {
  const boxes = view.poses.map((pose, index) => sceneBox(index, pose, pose.enabled, labelFor));
  const selected = boxes.find((box) => box.index === view.selectedBox && box.shown);
  return {
    width: EDIT_STAGE.width,
    height: EDIT_STAGE.height,
    background: STAGE_BACKGROUND,
    grid: sceneGrid(view.grid),
    boxes,
    selection: selected ? sceneSelection(selected) : null,
    guides: sceneGuides(guides),
  };
}
