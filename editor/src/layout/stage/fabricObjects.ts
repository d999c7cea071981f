import { Control, FabricText, Line, Rect, controlsUtils, type FabricObject, type TPointerEvent, type Transform } from 'fabric';
import type { StageRect } from '../types';
import { EDIT_STAGE } from '../units';
import type { CropHandle } from './cropFromStage';
import { crispLine } from './crispLine';
import type { GuidePositions } from './guides';
import { HANDLES, type BoxPlace } from './scene';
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
  LABEL_FONT,
  LABEL_LINE,
  LABEL_MEASURE_SIZE,
  SELECTION_BORDER,
  SOURCE_LABEL,
  type LabelStyle,
} from './style';

/** The action name fabric reports for a transform started on one of the middle handles. */
export const CROP_ACTION = 'crop';

export type CropCallback = (handle: CropHandle, x: number, y: number) => void;

const CROP_CURSORS: Record<CropHandle, string> = { ml: 'ew-resize', mr: 'ew-resize', mt: 'ns-resize', mb: 'ns-resize' };

let sharedControls: Record<string, Control> | null = null;

/** The four boxes' handles, one set for all: a handle is told which box it was pressed on. */
function boxControls(): Record<string, Control> {
  if (sharedControls) return sharedControls;
  const corners = controlsUtils.createObjectDefaultControls();
  const controls: Record<string, Control> = {};
  for (const spot of HANDLES) {
    const { x, y } = spot;
    if (!spot.crops) {
      // Fabric's own corner resize, put where the scene puts the corner.
      const corner = corners[spot.name]!;
      corner.x = x;
      corner.y = y;
      controls[spot.name] = corner;
      continue;
    }
    const handle = spot.name;
    controls[handle] = new Control({
      x,
      y,
      cursorStyle: CROP_CURSORS[handle],
      actionName: CROP_ACTION,
      // The crop is computed from the pointer and stored in the box; fabric itself changes nothing.
      actionHandler: (_event: TPointerEvent, transform: Transform, px: number, py: number) => {
        (transform.target as StageBox).onCrop(handle, px, py);
        return false;
      },
    });
  }
  sharedControls = controls;
  return controls;
}

/**
 * Fabric gives every object a set of handles of its own when it is made. A box's are replaced by the
 * stage's at once, and the lines and labels are never selected, so none of them is given fabric's:
 * making and placing them would only cost the stage's first frame.
 */
const NO_CONTROLS = (): { controls: Record<string, Control> } => ({ controls: {} });

type Handles = ReturnType<Rect['calcOCoords']>;

class StageBox extends Rect {
  static override createControls = NO_CONTROLS;

  /** Where a press on one of the middle handles goes. */
  declare onCrop: CropCallback;

  /** Where the handles are, or none until they are next asked for. */
  declare handles: Handles | undefined;

  /**
   * Fabric places every handle of an object each time it sets the object's coordinates: on adding
   * it, on each move and for each new display width. A box's handles are only wanted where it is
   * drawn selected or pressed, so they are placed there, from the coordinates as they are then.
   */
  override setCoords(): void {
    this.aCoords = this.calcACoords();
    this.handles = undefined;
  }
}

// Fabric reads `oCoords` wherever it draws the handles or looks for one under the pointer.
Object.defineProperty(StageBox.prototype, 'oCoords', {
  get(this: StageBox): Handles {
    return (this.handles ??= this.calcOCoords());
  },
  set(this: StageBox, handles: Handles) {
    this.handles = handles;
  },
});

class StageLine extends Line {
  static override createControls = NO_CONTROLS;
}

export function createBoxRect(index: number, onCrop: CropCallback): Rect {
  const colours = BOX_COLOURS[index]!;
  const rect = new StageBox({
    originX: 'left',
    originY: 'top',
    fill: colours.fill,
    stroke: colours.outline,
    strokeWidth: BOX_OUTLINE_WIDTH,
    // The outline stays 3 pixels while a corner resize scales the object, so the rectangle read
    // back mid-resize is the drawn one.
    strokeUniform: true,
    cornerColor: HANDLE_COLOUR,
    cornerStrokeColor: HANDLE_OUTLINE,
    cornerSize: HANDLE_SIZE,
    transparentCorners: false,
    borderColor: SELECTION_BORDER,
    // The stage moves boxes itself, so the canvas's own dragging stays off.
    lockMovementX: true,
    lockMovementY: true,
    lockRotation: true,
    lockScalingFlip: true,
    hoverCursor: 'move',
    objectCaching: false,
    selectable: false,
    evented: false,
  });
  rect.onCrop = onCrop;
  rect.controls = boxControls();
  return rect;
}

/** Printable ASCII: one character is one grapheme. */
const PLAIN_TEXT = /^[\x20-\x7e]*$/;

/**
 * A label splits plain text into characters itself: fabric's own splitting builds an Intl.Segmenter
 * the first time it measures, which costs the stage's first frame more than all its drawing. Any
 * other text still goes through fabric's.
 */
class StageLabel extends FabricText {
  static override createControls = NO_CONTROLS;

  // The line box and measuring size the scene places labels by.
  static override getDefaults(): Record<string, unknown> {
    return {
      ...super.getDefaults(),
      _fontSizeMult: LABEL_LINE.height,
      _fontSizeFraction: LABEL_LINE.baseline,
      CACHE_FONT_SIZE: LABEL_MEASURE_SIZE,
    };
  }

  override graphemeSplit(value: string): string[] {
    return PLAIN_TEXT.test(value) ? value.split('') : super.graphemeSplit(value);
  }
}

function label(style: LabelStyle): FabricText {
  // Drawn from a cache of its own, so a box moving carries its labels without drawing their glyphs.
  return new StageLabel('', {
    originX: 'center',
    originY: 'center',
    fill: style.colour,
    fontFamily: LABEL_FONT,
    fontSize: style.size,
    fontWeight: style.weight,
    selectable: false,
    evented: false,
    objectCaching: true,
  });
}

/** A new text is measured and its cache drawn again, so only a text that changed is set. */
export function setLabelText(label: FabricText, text: string): void {
  if (label.text !== text) label.set({ text });
}

export const createBoxLabel = () => label(BOX_LABEL);
export const createSourceLabel = () => label(SOURCE_LABEL);

/** Puts the box number's label and the source's where the scene places them. */
export function placeLabels(place: BoxPlace, boxText: FabricText, sourceText: FabricText): void {
  const [boxAt, sourceAt] = place.labels;
  placeObject(boxText, { left: boxAt!.x, top: boxAt!.y });
  placeObject(sourceText, { left: sourceAt!.x, top: sourceAt!.y });
}

/**
 * A drag asks for the same place on many of its moves (a snapped box stays on its cell, a guide on
 * its line): an object already there is left as it is, coordinates and all.
 */
function placeObject(object: FabricObject, values: Record<string, number>): void {
  for (const key in values) {
    if (object.get(key) !== values[key]) {
      object.set(values);
      object.setCoords();
      return;
    }
  }
}

function line(points: [number, number, number, number], width: number, colour: string, dashed: boolean): Line {
  return new StageLine(points, {
    stroke: colour,
    strokeWidth: width,
    strokeDashArray: dashed ? GUIDE_DASH : null,
    selectable: false,
    evented: false,
    objectCaching: false,
  });
}

// Lines take the number of device pixels per stage pixel, `scale`, so they are drawn crisp.

interface LinePlace {
  points: [number, number, number, number];
  width: number;
}

function verticalPlace(x: number, scale: number): LinePlace {
  const drawn = crispLine(x, scale);
  return { points: [drawn.at, 0, drawn.at, EDIT_STAGE.height], width: drawn.width };
}

function horizontalPlace(y: number, scale: number): LinePlace {
  const drawn = crispLine(y, scale);
  return { points: [0, drawn.at, EDIT_STAGE.width, drawn.at], width: drawn.width };
}

export function guideLine(orientation: 'vertical' | 'horizontal'): Line {
  const { points, width } = orientation === 'vertical' ? verticalPlace(0, 1) : horizontalPlace(0, 1);
  const guide = line(points, width, GUIDE_COLOUR, true);
  guide.visible = false;
  return guide;
}

let gridLine: Line | null = null;

/**
 * Draws the grid's lines at `xs` and `ys`, crisp at `scale`, with one line object moved from line to
 * line: each is drawn just as a line object of its own would be, without making thirty objects for
 * the stage's first frame.
 */
export function gridDrawing({ xs, ys }: GuidePositions, scale: number): (ctx: CanvasRenderingContext2D) => void {
  const places = [...xs.map((x) => verticalPlace(x, scale)), ...ys.map((y) => horizontalPlace(y, scale))];
  return (ctx) => {
    gridLine ??= line([0, 0, 0, 0], 1, GRID_LINE_COLOUR, false);
    for (const {
      points: [x1, y1, x2, y2],
      width,
    } of places) {
      // The width first: a line's points place it by its outline, as when it is made.
      gridLine.set({ strokeWidth: width, x1, y1, x2, y2 });
      gridLine.render(ctx);
    }
  };
}

/** Moves a guide line to the given coordinate on its axis and shows it. */
export function placeGuide(guide: Line, orientation: 'vertical' | 'horizontal', at: number, scale: number): void {
  const drawn = crispLine(at, scale);
  const points =
    orientation === 'vertical'
      ? { x1: drawn.at, x2: drawn.at, y1: 0, y2: EDIT_STAGE.height }
      : { x1: 0, x2: EDIT_STAGE.width, y1: drawn.at, y2: drawn.at };
  guide.visible = true;
  placeObject(guide, { ...points, strokeWidth: drawn.width });
}

// Fabric's left and top are the outer corner of the object's bounding box, outline included, while
// its width and height are those of the rectangle the outline is centred on. These two convert
// between fabric's numbers and that rectangle.

/** The rectangle the outline is centred on, the object's scaling included. */
export function objectRect(rect: Rect): StageRect {
  const half = rect.strokeWidth / 2;
  return {
    left: rect.left + half,
    top: rect.top + half,
    width: rect.width * rect.scaleX,
    height: rect.height * rect.scaleY,
  };
}

/** Gives the object the rectangle its outline is to be centred on, with its scaling reset. */
export function setObjectRect(rect: Rect, r: StageRect): void {
  const half = rect.strokeWidth / 2;
  placeObject(rect, { left: r.left - half, top: r.top - half, width: r.width, height: r.height, scaleX: 1, scaleY: 1 });
}
