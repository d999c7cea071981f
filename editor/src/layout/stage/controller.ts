import { Canvas, config, type FabricText, type Line, type Rect, type TPointerEventInfo, type Transform } from 'fabric';
import type { Edge, StageRect } from '../types';
import { boxFromVisibleRect, visibleStageRect } from '../geometry';
import { gridCounts, handleEdges, snapMove, snapResize } from '../grid';
import { EDIT_STAGE } from '../units';
import {
  clearSelection,
  cropAspectOf,
  gestureEnded,
  placeBox,
  redoEdit,
  selectBox,
  stageGestureStarted,
  storeStageCrop,
  undoEdit,
  type EditorStore,
} from '../../state';
import { cropFromStage, type CropHandle } from './cropFromStage';
import {
  CROP_ACTION,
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
import { gridLinePositions, moveGuides, resizeGuides, type GuidePositions } from './guides';
import { clickSelection, dragHasBegun, hitIdsAt, nearAHandle, type DrawnBox } from './interaction';
import { decideKey, nudgedRect, type KeyPress } from './keyboard';
import { boxLabel } from './labels';
import { objectRectForVisible, visibleRectForObject } from './outline';
import { installStaticLayer } from './staticLayer';
import { HANDLE_SIZE, HANDLE_TOUCH_SIZE, STAGE_BACKGROUND } from './style';
import type { PreviewBox, PreviewStop, PreviewSurface } from './previewSurface';

export interface StageSources {
  /** The label drawn for an input id. */
  labelFor(source: number): string;
  /** Called whenever the labels may have changed (a new switcher state). */
  subscribe(listener: () => void): () => void;
}

interface PressState {
  x: number;
  y: number;
  hitIds: number[];
  dragBoxId: number | null;
  dragOffsetX: number;
  dragOffsetY: number;
  usesTransformHandle: boolean;
}

interface HandleTransform {
  crop: boolean;
  movingEdges: Set<Edge>;
}

interface BoxLabels {
  boxText: FabricText;
  sourceText: FabricText;
}

interface BoxDrawing {
  rect: Rect;
  /** Made when the box is first shown: a box hidden from the start never needs them. */
  labels: BoxLabels | null;
  /** The visible part as last drawn, in stage pixels. */
  drawn: StageRect;
}

interface Guides {
  vertical: Line[];
  horizontal: Line[];
}

export interface StageController extends PreviewSurface {
  renderStage(): void;
  drawGrid(): void;
  /** Scales the drawing to a display width in CSS pixels, keeping 16:9. */
  setDisplayWidth(width: number): void;
  /** Choosing a box by other means than a click on the stage starts click cycling afresh. */
  forgetCycleKey(): void;
  hideGuides(): void;
  handleKey(event: KeyboardEvent): void;
  readonly canvas: Canvas;
  dispose(): Promise<void>;
}

function keyPressOf(event: KeyboardEvent): KeyPress {
  const target = event.target instanceof Element ? event.target : null;
  return {
    key: event.key,
    metaKey: event.metaKey,
    ctrlKey: event.ctrlKey,
    shiftKey: event.shiftKey,
    targetTag: target ? target.tagName.toUpperCase() : null,
    targetEditable: target instanceof HTMLElement && target.isContentEditable,
  };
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

export function createStage(element: HTMLCanvasElement, store: EditorStore, sources: StageSources): StageController {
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
  let drawnGrid = '';
  // Made at the first gesture that shows one, under the boxes.
  let guides: Guides | null = null;
  const boxes: BoxDrawing[] = store.getState().poses.map((_, index) => ({
    rect: createBoxRect(index, (handle, x, y) => cropHandleMoved(index, handle, x, y)),
    labels: null,
    drawn: { left: 0, top: 0, width: 1, height: 1 },
  }));
  // The canvas draws, bottom to top: the guides, the boxes, then every box's labels in box order.
  for (const box of boxes) canvas.add(box.rect);

  let shownWidth = 0;
  let shownDensity = 0;
  let cycleKey: string | null = null;
  let press: PressState | null = null;
  let draggedBox: number | null = null;
  let handleTransform: HandleTransform | null = null;
  // While a preview plays the stage is its own: the layout's redraws wait for its end, and the
  // boxes' `drawn` rectangles keep the layout's, so a gesture meanwhile edits the layout.
  let preview: { stop(why: PreviewStop): void } | null = null;
  /** The poses and selection that a change of the store last drew, or none once the stage drew ahead. */
  let drawnFrom: string | null = null;

  function grid() {
    return gridCounts(store.getState().grid);
  }

  function labelsOf(index: number): BoxLabels {
    const box = boxes[index]!;
    if (box.labels) return box.labels;
    const labels = { boxText: createBoxLabel(), sourceText: createSourceLabel() };
    const next = boxes.slice(index + 1).find((other) => other.labels)?.labels;
    canvas.insertAt(next ? canvas.getObjects().indexOf(next.boxText) : canvas.size(), labels.boxText, labels.sourceText);
    placeLabels(box.drawn, labels.boxText, labels.sourceText);
    box.labels = labels;
    return labels;
  }

  function place(index: number, visible: StageRect): void {
    const box = boxes[index]!;
    box.drawn = visible;
    setObjectRect(box.rect, objectRectForVisible(visible));
    if (box.labels) placeLabels(visible, box.labels.boxText, box.labels.sourceText);
  }

  function renderStage(): void {
    if (preview) return;
    // What the stage was last asked to draw, for those who watch it from outside (tests, benchmarks).
    element.dataset.drawing = 'layout';
    const state = store.getState();
    let active: Rect | null = null;
    state.poses.forEach((pose, index) => {
      const box = boxes[index]!;
      place(index, visibleStageRect(pose, W, H));
      const selected = state.selectedBox === index && pose.enabled;
      box.rect.set({ visible: pose.enabled, evented: selected, selectable: selected });
      // A hidden box's labels are made and measured when it is shown, as that change draws the stage again.
      if (pose.enabled) {
        const { boxText, sourceText } = labelsOf(index);
        boxText.set({ visible: true });
        sourceText.set({ visible: true });
        setLabelText(boxText, boxLabel(index));
        setLabelText(sourceText, sources.labelFor(pose.source));
      } else if (box.labels) {
        box.labels.boxText.set({ visible: false });
        box.labels.sourceText.set({ visible: false });
      }
      if (selected) active = box.rect;
    });
    if (active) {
      if (canvas.getActiveObject() !== active) canvas.setActiveObject(active);
    } else if (canvas.getActiveObject()) {
      canvas.discardActiveObject();
    }
    canvas.requestRenderAll();
  }

  function beginPreview(stop: (why: PreviewStop) => void): void {
    preview = { stop };
    canvas.discardActiveObject();
    for (const box of boxes) box.rect.set({ evented: false, selectable: false });
  }

  function drawPreview(shown: readonly PreviewBox[]): void {
    if (!preview) return;
    element.dataset.drawing = 'preview';
    for (const { index, pose, shown: visible } of shown) {
      const box = boxes[index];
      if (!box) continue;
      const rect = visibleStageRect(pose, W, H);
      const { boxText, sourceText } = labelsOf(index);
      setObjectRect(box.rect, objectRectForVisible(rect));
      placeLabels(rect, boxText, sourceText);
      box.rect.set({ visible, opacity: 1 });
      boxText.set({ visible });
      sourceText.set({ visible });
      setLabelText(boxText, boxLabel(index));
      setLabelText(sourceText, sources.labelFor(pose.source));
    }
    // Drawn now, inside the frame callback, rather than one frame later.
    canvas.renderAll();
  }

  function endPreview(): void {
    if (!preview) return;
    preview = null;
    renderStage();
  }

  /** Device pixels per stage pixel. */
  function pixelScale(): number {
    return canvas.getZoom() * canvas.getRetinaScaling();
  }

  function drawGrid(): void {
    const { columns, rows } = grid();
    const positions = gridLinePositions(columns, rows);
    // The lines are placed when first painted, at the pixel scale of that render: the first frame's
    // grid is placed once, for the display width, rather than also for the width before it was known.
    let draw: ((ctx: CanvasRenderingContext2D) => void) | null = null;
    staticLayer.setDrawing((ctx) => (draw ??= gridDrawing(positions, pixelScale()))(ctx));
    drawnGrid = `${columns}x${rows}`;
    canvas.requestRenderAll();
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

  function showGuides(positions: GuidePositions): void {
    if (!store.getState().snapEnabled) return;
    const guides = guideLines();
    guides.vertical.forEach((guide, i) => {
      const at = positions.xs[i];
      if (at === undefined) guide.visible = false;
      else placeGuide(guide, 'vertical', at, pixelScale());
    });
    guides.horizontal.forEach((guide, i) => {
      const at = positions.ys[i];
      if (at === undefined) guide.visible = false;
      else placeGuide(guide, 'horizontal', at, pixelScale());
    });
    canvas.requestRenderAll();
  }

  function hideGuides(): void {
    if (guides) for (const guide of [...guides.vertical, ...guides.horizontal]) guide.visible = false;
    canvas.requestRenderAll();
  }

  /** Converts a rectangle the user drew back into switcher units and stores it in the box. */
  function takeBoxFromRect(index: number, visible: StageRect): void {
    const pose = store.getState().poses[index];
    if (!pose) return;
    placeBox(store, index, boxFromVisibleRect(visible, W, H, { ...pose.crop }));
  }

  function drawnBoxes(): DrawnBox[] {
    return store.getState().poses.map((pose, index) => ({ index, enabled: pose.enabled, rect: boxes[index]!.drawn }));
  }

  function cropHandleMoved(index: number, handle: CropHandle, x: number, y: number): void {
    const state = store.getState();
    const pose = state.poses[index];
    if (!pose || state.selectedBox !== index) return;
    const crop = cropFromStage(pose, cropAspectOf(state, index), handle, { x, y }, { enabled: state.snapEnabled, grid: state.grid });
    if (!crop) {
      hideGuides();
      return;
    }
    showGuides({ xs: crop.guide.x === undefined ? [] : [crop.guide.x], ys: crop.guide.y === undefined ? [] : [crop.guide.y] });
    storeStageCrop(store, index, crop.pose);
  }

  function onPress(info: TPointerEventInfo): void {
    stageGestureStarted(store);
    drawnFrom = null;
    const { x, y } = info.scenePoint;
    const state = store.getState();
    const hitIds = hitIdsAt(drawnBoxes(), x, y);
    const selected = state.selectedBox;
    const selectedDrawing = selected === null ? undefined : boxes[selected];
    const selectedEnabled = selected !== null && state.poses[selected]?.enabled === true;
    const candidate = selected !== null && hitIds.includes(selected) ? selected : null;
    const transform = info.transform as Transform | null | undefined;
    const canvasHandle = Boolean(transform && transform.corner && transform.target === selectedDrawing?.rect);
    press = {
      x,
      y,
      hitIds,
      dragBoxId: candidate,
      dragOffsetX: candidate === null ? 0 : x - boxes[candidate]!.drawn.left,
      dragOffsetY: candidate === null ? 0 : y - boxes[candidate]!.drawn.top,
      usesTransformHandle:
        canvasHandle || (selectedEnabled && selectedDrawing !== undefined && nearAHandle(selectedDrawing.drawn, x, y)),
    };
    draggedBox = null;
  }

  function onMove(info: TPointerEventInfo): void {
    if (!press || press.dragBoxId === null || press.usesTransformHandle || handleTransform) return;
    const { x, y } = info.scenePoint;
    if (draggedBox === null) {
      if (!dragHasBegun(press.x, press.y, x, y)) return;
      draggedBox = press.dragBoxId;
    }
    const state = store.getState();
    const drawn = boxes[draggedBox]!.drawn;
    let moved: StageRect = { left: x - press.dragOffsetX, top: y - press.dragOffsetY, width: drawn.width, height: drawn.height };
    const { columns, rows } = grid();
    if (state.snapEnabled) moved = snapMove(moved, W, H, columns, rows);
    place(draggedBox, moved);
    showGuides(moveGuides(moved, columns, rows));
    canvas.requestRenderAll();
  }

  function onRelease(): void {
    if (!press) return;
    const state = store.getState();
    if (draggedBox === null) {
      if ((press.usesTransformHandle || handleTransform) && state.selectedBox !== null) {
        selectBox(store, state.selectedBox);
        cycleKey = null;
      } else if (press.hitIds.length > 0) {
        const choice = clickSelection(press.hitIds, cycleKey, state.selectedBox);
        if (choice) {
          selectBox(store, choice.select);
          cycleKey = choice.cycleKey;
        }
      } else {
        clearSelection(store);
      }
    } else {
      let rect = boxes[draggedBox]!.drawn;
      if (state.snapEnabled) {
        const { columns, rows } = grid();
        rect = snapMove(rect, W, H, columns, rows);
      }
      takeBoxFromRect(draggedBox, rect);
      cycleKey = null;
    }
    press = null;
    draggedBox = null;
    handleTransform = null;
    hideGuides();
    gestureEnded(store);
    renderStage();
  }

  function onTransformStart({ transform }: { transform: Transform }): void {
    if (transform.action === 'drag') return;
    const crop = transform.action === CROP_ACTION;
    handleTransform = { crop, movingEdges: crop ? new Set() : handleEdges(transform.corner) };
  }

  function selectedIndexOf(target: unknown): number | null {
    const index = boxes.findIndex((box) => box.rect === target);
    return index < 0 ? null : index;
  }

  function onScaling({ target }: { target: unknown }): void {
    const index = selectedIndexOf(target);
    if (index === null) return;
    const box = boxes[index]!;
    const visible = visibleRectForObject(objectRect(box.rect));
    const { boxText, sourceText } = labelsOf(index);
    placeLabels(visible, boxText, sourceText);
    const { columns, rows } = grid();
    showGuides(resizeGuides(visible, handleTransform?.movingEdges ?? new Set(), columns, rows));
  }

  function onModified({ target }: { target: unknown }): void {
    const index = selectedIndexOf(target);
    if (index === null || draggedBox !== null) return;
    if (!handleTransform || handleTransform.crop) {
      renderStage();
      return;
    }
    const state = store.getState();
    const box = boxes[index]!;
    let visible = visibleRectForObject(objectRect(box.rect));
    const moving = handleTransform.movingEdges;
    if (state.snapEnabled && moving.size > 0) {
      const { columns, rows } = grid();
      visible = snapResize(visible, W, H, columns, moving, rows);
    }
    place(index, visible);
    handleTransform.movingEdges = new Set();
    takeBoxFromRect(index, visible);
  }

  canvas.on('mouse:down', onPress);
  canvas.on('mouse:move', onMove);
  canvas.on('mouse:up', onRelease);
  canvas.on('before:transform', onTransformStart);
  canvas.on('object:scaling', onScaling);
  canvas.on('object:modified', onModified);

  function handleKey(event: KeyboardEvent): void {
    if (preview && event.key === 'Escape') {
      event.preventDefault();
      preview.stop('stopped');
      return;
    }
    const state = store.getState();
    const decision = decideKey(keyPressOf(event), { stageExists: true, boxSelected: state.selectedBox !== null });
    if (decision.kind === 'ignore') return;
    event.preventDefault();
    if (decision.kind === 'undo') undoEdit(store);
    else if (decision.kind === 'redo') redoEdit(store);
    else {
      const index = state.selectedBox!;
      const moved = nudgedRect(boxes[index]!.drawn, decision.dx, decision.dy, state.snapEnabled, state.grid);
      drawnFrom = null;
      place(index, moved);
      takeBoxFromRect(index, moved);
    }
  }

  // The poses are the truth: every change of them redraws, except while the pointer is shaping a
  // box, whose drawing is then ahead of its pose until the release stores it.
  // A change that leaves the poses and the selection as they were drawn (motion settings, a timeline
  // drag, the history's stacks) draws nothing. The stage's own presses and keys draw ahead of the
  // store, so they forget what was drawn.
  let lastSnap = store.getState().snapEnabled;
  const unsubscribeStore = store.subscribe(() => {
    const state = store.getState();
    const { columns, rows } = gridCounts(state.grid);
    if (`${columns}x${rows}` !== drawnGrid) drawGrid();
    if (lastSnap && !state.snapEnabled) hideGuides();
    lastSnap = state.snapEnabled;
    const shaping = draggedBox !== null || (handleTransform !== null && !handleTransform.crop);
    if (shaping) return;
    const from = JSON.stringify([state.poses, state.selectedBox]);
    if (from === drawnFrom) return;
    drawnFrom = from;
    renderStage();
  });
  const unsubscribeSources = sources.subscribe(() => {
    if (draggedBox === null && handleTransform === null) renderStage();
  });

  drawGrid();
  renderStage();

  return {
    canvas,
    renderStage,
    drawGrid,
    hideGuides,
    handleKey,
    beginPreview,
    drawPreview,
    endPreview,
    forgetCycleKey: () => {
      cycleKey = null;
    },
    setDisplayWidth(width: number) {
      if (!(width > 0)) return;
      const density = window.devicePixelRatio || 1;
      if (width === shownWidth && density === shownDensity) return;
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
      drawGrid();
      hideGuides();
    },
    async dispose() {
      const playing = preview;
      preview = null;
      playing?.stop('gone');
      unsubscribeStore();
      unsubscribeSources();
      staticLayer.dispose();
      await canvas.dispose();
    },
  };
}
