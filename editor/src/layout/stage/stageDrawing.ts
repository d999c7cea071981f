import { Canvas, config, type FabricText, type Line, type Rect } from 'fabric';
import type { StageRect } from '../types';
import { EDIT_STAGE } from '../units';
import type { CropHandle } from './cropFromStage';
import {
  createBoxLabel,
  createBoxRect,
  createSourceLabel,
  gridDrawing,
  guideLine,
  objectRect,
  placeGuide,
  placeLabels,
  setLabelText,
  setObjectRect,
} from './fabricObjects';
import { visibleRectForObject } from './outline';
import { boxPlace, type BoxPlace, type Scene, type SceneBox, type SceneLines } from './scene';
import { installStaticLayer } from './staticLayer';
import { HANDLE_SIZE, HANDLE_TOUCH_SIZE, STAGE_BACKGROUND } from './style';

interface BoxLabels {
  boxText: FabricText;
  sourceText: FabricText;
}

interface BoxDrawing {
  rect: Rect;
  /** Made when the box is first shown: a box hidden from the start never needs them. */
  labels: BoxLabels | null;
  /** The visible part as the layout last had it drawn, in stage pixels. */
  drawn: StageRect;
}

interface Guides {
  vertical: Line[];
  horizontal: Line[];
}

/** The stage's fabric canvas, drawn from scenes; the gestures on it are the controller's. */
export interface StageDrawing {
  readonly canvas: Canvas;
  /** Draws the layout's scene: every box where it puts it, shown or hidden, and its selection. */
  drawLayout(scene: Scene): void;
  /**
   * Draws boxes that are not the layout's (a preview's) at once, inside the caller's frame; the
   * layout's places stay as they were drawn, for the gestures meanwhile.
   */
  drawOver(boxes: readonly SceneBox[]): void;
  /** Draws one box of the layout where a gesture has put it, ahead of the store. */
  placeBox(index: number, visible: StageRect): void;
  /** The visible part of a box as the layout last had it drawn. */
  drawnRect(index: number): StageRect;
  /** The visible part of a box as fabric has it now, a resize's scaling included; its labels follow it. */
  followResize(index: number): StageRect;
  /** The box whose fabric object `target` is, or none. */
  boxOf(target: unknown): number | null;
  /** No box takes the pointer until the layout is drawn again. */
  holdBoxes(): void;
  /** Draws the grid's lines from the next render on. */
  drawGrid(grid: SceneLines): void;
  /** Draws again the grid last asked for, placed for the pixel scale as it is now. */
  redrawGrid(): void;
  showGuides(guides: SceneLines): void;
  hideGuides(): void;
  /** Scales the drawing to a display width in CSS pixels, keeping 16:9; false when nothing changed. */
  setDisplayWidth(width: number): boolean;
  requestRender(): void;
  dispose(): Promise<void>;
}

/**
 * The stage draws nothing above its objects: no selection rectangle, no free drawing. After a new
 * size fabric would still save and restore the upper canvas's context, the first use of it, which
 * makes the stage's first frame set up a canvas that stays empty.
 */
class StageCanvas extends Canvas {
  override renderTopLayer(ctx: CanvasRenderingContext2D): void {
    if (this.selection || this.isDrawingMode) super.renderTopLayer(ctx);
  }
}

/** `onCrop` is told of a press on a middle handle of box `index`, at stage pixels `x`, `y`. */
export function createStageDrawing(
  element: HTMLCanvasElement,
  boxCount: number,
  onCrop: (index: number, handle: CropHandle, x: number, y: number) => void,
): StageDrawing {
  const { width: W, height: H } = EDIT_STAGE;
  const canvas = new StageCanvas(element, {
    width: W,
    height: H,
    selection: false,
    preserveObjectStacking: true,
    renderOnAddRemove: false,
    uniformScaling: true,
    // Whatever lies beyond the stage's edge is clipped by it; asking each object on every frame
    // whether it is on screen costs more than that drawing.
    skipOffscreen: false,
  });

  // The background and the grid change only with the size and the grid settings, not with a move.
  const staticLayer = installStaticLayer(canvas, STAGE_BACKGROUND);
  let gridLines: SceneLines | null = null;
  // Made at the first gesture that shows one, under the boxes.
  let guides: Guides | null = null;
  const boxes: BoxDrawing[] = Array.from({ length: boxCount }, (_, index) => ({
    rect: createBoxRect(index, (handle, x, y) => onCrop(index, handle, x, y)),
    labels: null,
    drawn: { left: 0, top: 0, width: 1, height: 1 },
  }));
  // The canvas draws, bottom to top: the guides, the boxes, then every box's labels in box order.
  for (const box of boxes) canvas.add(box.rect);

  let shownWidth = 0;
  let shownDensity = 0;

  function labelsOf(index: number): BoxLabels {
    const box = boxes[index]!;
    if (box.labels) return box.labels;
    const labels = { boxText: createBoxLabel(), sourceText: createSourceLabel() };
    const next = boxes.slice(index + 1).find((other) => other.labels)?.labels;
    canvas.insertAt(next ? canvas.getObjects().indexOf(next.boxText) : canvas.size(), labels.boxText, labels.sourceText);
    placeLabels(boxPlace(box.drawn), labels.boxText, labels.sourceText);
    box.labels = labels;
    return labels;
  }

  function place(box: BoxDrawing, at: BoxPlace): void {
    setObjectRect(box.rect, at.rect);
    if (box.labels) placeLabels(at, box.labels.boxText, box.labels.sourceText);
  }

  function showLabels(index: number, scene: SceneBox): void {
    const { boxText, sourceText } = labelsOf(index);
    boxText.set({ visible: scene.shown });
    sourceText.set({ visible: scene.shown });
    setLabelText(boxText, scene.labels[0]!.text);
    setLabelText(sourceText, scene.labels[1]!.text);
  }

  /** Device pixels per stage pixel. */
  function pixelScale(): number {
    return canvas.getZoom() * canvas.getRetinaScaling();
  }

  function guideLines(): Guides {
    if (guides) return guides;
    guides = {
      vertical: [guideLine('vertical'), guideLine('vertical')],
      horizontal: [guideLine('horizontal'), guideLine('horizontal')],
    };
    canvas.insertAt(0, ...guides.vertical, ...guides.horizontal);
    return guides;
  }

  function hideGuides(): void {
    if (guides) for (const guide of [...guides.vertical, ...guides.horizontal]) guide.visible = false;
    canvas.requestRenderAll();
  }

  function redrawGrid(): void {
    if (!gridLines) return;
    const positions = gridLines;
    // The lines are placed when first painted, at the pixel scale of that render: the first frame's
    // grid is placed once, for the display width, rather than also for the width before it was known.
    let draw: ((ctx: CanvasRenderingContext2D) => void) | null = null;
    staticLayer.setDrawing((ctx) => (draw ??= gridDrawing(positions, pixelScale()))(ctx));
    canvas.requestRenderAll();
  }

  return {
    canvas,
    drawLayout(scene) {
      // What the stage was last asked to draw, for those who watch it from outside (tests, benchmarks).
      element.dataset.drawing = 'layout';
      let active: Rect | null = null;
      for (const shown of scene.boxes) {
        const box = boxes[shown.index];
        if (!box) continue;
        box.drawn = shown.visible;
        place(box, shown);
        const selected = scene.selection?.box === shown.index;
        box.rect.set({ visible: shown.shown, evented: selected, selectable: selected });
        // A hidden box's labels are made and measured when it is shown, as that change draws the stage again.
        if (shown.shown) showLabels(shown.index, shown);
        else if (box.labels) {
          box.labels.boxText.set({ visible: false });
          box.labels.sourceText.set({ visible: false });
        }
        if (selected) active = box.rect;
      }
      if (active) {
        if (canvas.getActiveObject() !== active) canvas.setActiveObject(active);
      } else if (canvas.getActiveObject()) {
        canvas.discardActiveObject();
      }
      canvas.requestRenderAll();
    },
    drawOver(shownBoxes) {
      element.dataset.drawing = 'preview';
      for (const shown of shownBoxes) {
        const box = boxes[shown.index];
        if (!box) continue;
        showLabels(shown.index, shown);
        setObjectRect(box.rect, shown.rect);
        placeLabels(shown, box.labels!.boxText, box.labels!.sourceText);
        box.rect.set({ visible: shown.shown, opacity: 1 });
      }
      // Drawn now, inside the frame callback, rather than one frame later.
      canvas.renderAll();
    },
    placeBox(index, visible) {
      const box = boxes[index]!;
      box.drawn = visible;
      place(box, boxPlace(visible));
    },
    drawnRect: (index) => boxes[index]!.drawn,
    followResize(index) {
      const visible = visibleRectForObject(objectRect(boxes[index]!.rect));
      const { boxText, sourceText } = labelsOf(index);
      placeLabels(boxPlace(visible), boxText, sourceText);
      return visible;
    },
    boxOf(target) {
      const index = boxes.findIndex((box) => box.rect === target);
      return index < 0 ? null : index;
    },
    holdBoxes() {
      canvas.discardActiveObject();
      for (const box of boxes) box.rect.set({ evented: false, selectable: false });
    },
    drawGrid(grid) {
      gridLines = grid;
      redrawGrid();
    },
    redrawGrid,
    showGuides(shown) {
      const lines = guideLines();
      lines.vertical.forEach((guide, i) => {
        const at = shown.xs[i];
        if (at === undefined) guide.visible = false;
        else placeGuide(guide, 'vertical', at, pixelScale());
      });
      lines.horizontal.forEach((guide, i) => {
        const at = shown.ys[i];
        if (at === undefined) guide.visible = false;
        else placeGuide(guide, 'horizontal', at, pixelScale());
      });
      canvas.requestRenderAll();
    },
    hideGuides,
    setDisplayWidth(width) {
      if (!(width > 0)) return false;
      const density = window.devicePixelRatio || 1;
      if (width === shownWidth && density === shownDensity) return false;
      shownWidth = width;
      shownDensity = density;
      // The backing store is the on-screen size times the pixel density, and the zoom maps the
      // 960 x 540 stage pixels onto it, so the drawing is sharp while every position, the pointer's
      // included, stays in stage pixels.
      config.configure({ devicePixelRatio: density });
      const zoom = width / W;
      canvas.setDimensions({ width, height: Math.round((width * H) / W) });
      canvas.setZoom(zoom);
      // Handles are drawn in screen pixels; these keep their size in stage pixels, and where a press
      // takes them follows at once.
      for (const box of boxes) {
        box.rect.set({ cornerSize: HANDLE_SIZE * zoom, touchCornerSize: HANDLE_TOUCH_SIZE * zoom });
        box.rect.setCoords();
      }
      canvas.calcOffset();
      redrawGrid();
      hideGuides();
      return true;
    },
    requestRender: () => canvas.requestRenderAll(),
    async dispose() {
      staticLayer.dispose();
      await canvas.dispose();
    },
  };
}
