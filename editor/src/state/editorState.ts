import { defaultGridSettings } from '../layout/grid';
import { defaultPose, defaultPoses } from '../layout/records';
import type { BoxGeometry, BoxPose, GridSettings } from '../layout/types';
import { createHistory, type HistoryState } from '../history/engine';
import type { PresetSummary } from '../client/records';
import type { RecallRequest } from '../client/service';
import { defaultMotionState, type MotionState } from '../motion/state';
import { deepCopy } from '../util/clone';
import { createStore, type Store } from './store';

/** In the banner's order of precedence. */
export const ERROR_SLOTS = ['actionError', 'connectionError', 'serviceError', 'closeError', 'selectionReportError'] as const;
export type ErrorSlot = (typeof ERROR_SLOTS)[number];

export const UNSAVED_FLAGS = ['stageEdited', 'libraryChanged', 'connectionSettingsChanged'] as const;
export type UnsavedFlag = (typeof UNSAVED_FLAGS)[number];

export interface EditorState {
  poses: BoxPose[];
  selectedBox: number | null;
  highlightedTab: number;
  workingPose: BoxGeometry;
  motion: MotionState;
  grid: GridSettings;
  snapEnabled: boolean;
  flags: Record<UnsavedFlag, boolean>;
  errors: Record<ErrorSlot, string | null>;
  history: HistoryState;
  /** The preset library in display order; entries are replaced, never changed in place. */
  presetLibrary: PresetSummary[];
  activePresetId: string | null;
  activePresetName: string | null;
  renamingPresetId: string | null;
  renameText: string;
  armedDeletePresetId: string | null;
  /** The SuperSource engine Preview, Apply and Capture act on: 0 for SuperSource 1, 1 for 2. */
  selectedEngine: number;
  previewRunning: boolean;
  /** The last recall's outcome, or empty. */
  recallSummary: string;
  /** Raised by every Apply click; only the latest click's answer is shown. */
  recallSequence: number;
  /** The recall whose move the service's stop cut short, offered again once the service is back. */
  cutShortRecall: RecallRequest | null;
  /** The recall of the latest Apply click while its move plays, or none. */
  recallRun: RecallRun | null;
  /** The file the show was opened from or last saved to; "Save Show" writes straight back to it. */
  showFile: string | null;
}

/** When the move of a recall began and how long it lasts, to show how far it has come. */
export interface RecallRun {
  sequence: number;
  /** On the page's monotonic clock (`performance.now()`). */
  startedAt: number;
  durationMs: number;
}

export type EditorStore = Store<EditorState>;

export function geometryOf(pose: BoxGeometry): BoxGeometry {
  return deepCopy({ x: pose.x, y: pose.y, size: pose.size, crop: pose.crop });
}

/** The start state: the default layout and motion, box 1 selected (the stage selects it when built). */
export function initialEditorState(): EditorState {
  const poses = defaultPoses();
  const motion = defaultMotionState();
  return {
    poses,
    selectedBox: 0,
    highlightedTab: 0,
    workingPose: geometryOf(defaultPose()),
    motion,
    grid: defaultGridSettings(),
    snapEnabled: true,
    flags: { stageEdited: false, libraryChanged: false, connectionSettingsChanged: false },
    errors: { actionError: null, connectionError: null, serviceError: null, closeError: null, selectionReportError: null },
    history: createHistory({ poses, motion }),
    presetLibrary: [],
    activePresetId: null,
    activePresetName: null,
    renamingPresetId: null,
    renameText: '',
    armedDeletePresetId: null,
    selectedEngine: 0,
    previewRunning: false,
    recallSummary: '',
    recallSequence: 0,
    cutShortRecall: null,
    recallRun: null,
    showFile: null,
  };
}

export function createEditorStore(initial: EditorState = initialEditorState()): EditorStore {
  return createStore(initial);
}

export function hasUnsavedChanges(state: EditorState): boolean {
  return UNSAVED_FLAGS.some((flag) => state.flags[flag]);
}

/** The one message the banner shows: the first filled slot in order of precedence. */
export function bannerError(state: EditorState): { slot: ErrorSlot; message: string } | null {
  for (const slot of ERROR_SLOTS) {
    const message = state.errors[slot];
    if (message) return { slot, message };
  }
  return null;
}
