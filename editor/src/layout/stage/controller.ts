import type { TPointerEventInfo, Transform } from 'fabric';
import type { Edge, StageRect } from '../types';
import { boxFromVisibleRect } from '../geometry';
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
import { CROP_ACTION } from './fabricObjects';
import { moveGuides, resizeGuides, type GuidePositions } from './guides';
import { clickSelection, dragHasBegun, hitIdsAt, nearAHandle, type DrawnBox } from './interaction';
import { decideKey, nudgedRect, type KeyPress } from './keyboard';
import { sceneBox, sceneGrid, sceneGuides, stageScene } from './scene';
import { createStageDrawing } from './stageDrawing';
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

/** The stage's gestures and keys, turned into store operations; the drawing is `stageDrawing.ts`'s. */
export interface StageController extends PreviewSurface {
  /** Scales the drawing to a display width in CSS pixels, keeping 16:9. */
  setDisplayWidth(width: number): void;
  /** Choosing a box by other means than a click on the stage starts click cycling afresh. */
  forgetCycleKey(): void;
  handleKey(event: KeyboardEvent): void;
  dispose(): Promise<void>;
}

function keyPressOf(event: KeyboardEvent): KeyPress {
  const target = event.target instanceof Element ? event.target : null;
  return {
    key: event.key,
    metaKey: event.metaKey,
    ctrlKey: event.ctrlKey,
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    targetTag: target ? target.tagName.toUpperCase() : null,
    targetEditable: target instanceof HTMLElement && target.isContentEditable,
    targetRole: target?.getAttribute('role') ?? null,
  };
}

export function createStage(element: HTMLCanvasElement, store: EditorStore, sources: StageSources): StageController {
  const { width: W, height: H } = EDIT_STAGE;
  const drawing = createStageDrawing(element, store.getState().poses.length, (index, handle, x, y) => cropHandleMoved(index, handle, x, y));
  const { canvas } = drawing;

  let cycleKey: string | null = null;
  let press: PressState | null = null;
  let draggedBox: number | null = null;
  let handleTransform: HandleTransform | null = null;
  // While a preview plays the stage is its own: the layout's redraws wait for its end, and the
  // boxes' drawn rectangles keep the layout's, so a gesture meanwhile edits the layout.
  let preview: { stop(why: PreviewStop): void } | null = null;
  /** The poses and selection that a change of the store last drew, or none once the stage drew ahead. */
  let drawnFrom: string | null = null;

  function grid() {
    return gridCounts(store.getState().grid);
  }

  function renderStage(): void {
    if (preview) return;
    drawing.drawLayout(stageScene(store.getState(), sources.labelFor));
  }

  function beginPreview(stop: (why: PreviewStop) => void): void {
    preview = { stop };
    drawing.holdBoxes();
  }

  function drawPreview(shown: readonly PreviewBox[]): void {
    if (!preview) return;
    drawing.drawOver(shown.map(({ index, pose, shown: visible }) => sceneBox(index, pose, visible, sources.labelFor)));
  }

  function endPreview(): void {
    if (!preview) return;
    preview = null;
    renderStage();
  }

  function showGuides(positions: GuidePositions): void {
    if (!store.getState().snapEnabled) return;
    drawing.showGuides(sceneGuides(positions));
  }

  /** Converts a rectangle the user drew back into switcher units and stores it in the box. */
  function takeBoxFromRect(index: number, visible: StageRect): void {
    const pose = store.getState().poses[index];
    if (!pose) return;
    placeBox(store, index, boxFromVisibleRect(visible, W, H, { ...pose.crop }));
  }

  function drawnBoxes(): DrawnBox[] {
    return store.getState().poses.map((pose, index) => ({ index, enabled: pose.enabled, rect: drawing.drawnRect(index) }));
  }

  function cropHandleMoved(index: number, handle: CropHandle, x: number, y: number): void {
    const state = store.getState();
    const pose = state.poses[index];
    if (!pose || state.selectedBox !== index) return;
    const crop = cropFromStage(pose, cropAspectOf(state, index), handle, { x, y }, { enabled: state.snapEnabled, grid: state.grid });
    if (!crop) {
      drawing.hideGuides();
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
    const selectedEnabled = selected !== null && state.poses[selected]?.enabled === true;
    const candidate = selected !== null && hitIds.includes(selected) ? selected : null;
    const transform = info.transform as Transform | null | undefined;
    const canvasHandle = Boolean(transform && transform.corner && selected !== null && drawing.boxOf(transform.target) === selected);
    press = {
      x,
      y,
      hitIds,
      dragBoxId: candidate,
      dragOffsetX: candidate === null ? 0 : x - drawing.drawnRect(candidate).left,
      dragOffsetY: candidate === null ? 0 : y - drawing.drawnRect(candidate).top,
      usesTransformHandle: canvasHandle || (selectedEnabled && nearAHandle(drawing.drawnRect(selected), x, y)),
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
    const drawn = drawing.drawnRect(draggedBox);
    let moved: StageRect = { left: x - press.dragOffsetX, top: y - press.dragOffsetY, width: drawn.width, height: drawn.height };
    const { columns, rows } = grid();
    if (state.snapEnabled) moved = snapMove(moved, W, H, columns, rows);
    drawing.placeBox(draggedBox, moved);
    showGuides(moveGuides(moved, columns, rows));
    drawing.requestRender();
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
      let rect = drawing.drawnRect(draggedBox);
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
    drawing.hideGuides();
    gestureEnded(store);
    renderStage();
  }

  function onTransformStart({ transform }: { transform: Transform }): void {
    if (transform.action === 'drag') return;
    const crop = transform.action === CROP_ACTION;
    handleTransform = { crop, movingEdges: crop ? new Set() : handleEdges(transform.corner) };
  }

  function onScaling({ target }: { target: unknown }): void {
    const index = drawing.boxOf(target);
    if (index === null) return;
    const visible = drawing.followResize(index);
    const { columns, rows } = grid();
    showGuides(resizeGuides(visible, handleTransform?.movingEdges ?? new Set(), columns, rows));
  }

  function onModified({ target }: { target: unknown }): void {
    const index = drawing.boxOf(target);
    if (index === null || draggedBox !== null) return;
    if (!handleTransform || handleTransform.crop) {
      renderStage();
      return;
    }
    const state = store.getState();
    let visible = drawing.followResize(index);
    const moving = handleTransform.movingEdges;
    if (state.snapEnabled && moving.size > 0) {
      const { columns, rows } = grid();
      visible = snapResize(visible, W, H, columns, moving, rows);
    }
    drawing.placeBox(index, visible);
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
      const moved = nudgedRect(drawing.drawnRect(index), decision.dx, decision.dy, state.snapEnabled, state.grid);
      drawnFrom = null;
      drawing.placeBox(index, moved);
      takeBoxFromRect(index, moved);
    }
  }

  let drawnGrid = '';
  function drawGrid(): void {
    const { grid } = store.getState();
    const { columns, rows } = gridCounts(grid);
    drawnGrid = `${columns}x${rows}`;
    drawing.drawGrid(sceneGrid(grid));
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
    if (lastSnap && !state.snapEnabled) drawing.hideGuides();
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
    handleKey,
    beginPreview,
    drawPreview,
    endPreview,
    forgetCycleKey: () => {
      cycleKey = null;
    },
    setDisplayWidth(width: number) {
      drawing.setDisplayWidth(width);
    },
    async dispose() {
      const playing = preview;
      preview = null;
      playing?.stop('gone');
      unsubscribeStore();
      unsubscribeSources();
      await drawing.dispose();
    },
  };
}
