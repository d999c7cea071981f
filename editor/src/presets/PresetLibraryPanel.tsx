import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { dualEngine, type FrameState, type FrameStore } from '../state/frameState';
import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import { captureFromSwitcher, createPresetFromStage, exportActivePreset, importPresetFile, updateActivePreset } from './storing';
import { loadPreset } from './loading';
import { cancelRename, editRenameText, openRename, renamePreset } from './renaming';
import type { PresetLibrary } from './library';
import { isLive, liveNote, sameLiveLists, type LiveLists } from './liveNote';
import { listTabStop, steppedRowId, type RowStep } from './listFocus';
import { matchesFilter } from './presetText';
import { PresetRow, type DropMark, type RowActions } from './PresetRow';
import { useRowDrag, type RowDrag } from './useRowDrag';
import { useRowWindow } from './useRowWindow';
import { drawnRows, rowsPerPage, scrollToShow } from './rowWindow';
import { slotAt } from './rowDrop';
import { pagePlatform, withShortcut } from './showKeys';
import './presetLibrary.css';
import { serviceIsDown } from '../client/serviceRecovery';
import { captureOffer } from './recall';

interface PresetLibraryPanelProps {
  store: EditorStore;
  frame: FrameStore;
  library: PresetLibrary;
  /** The SuperSource engine a capture reads (0 is SuperSource 1). */
  captureEngine?: () => number;
  /** Other features' actions on the active preset, after its own in the active preset's bar. */
  activePresetActions?: ReactNode;
}

// The panel follows only its own members of the stores: a drag on the stage, a typed field or a
// status poll that changes nothing here redraws none of its rows.
function selectLibrary(s: EditorState) {
  return {
    library: s.presetLibrary,
    activeId: s.activePresetId,
    activeName: s.activePresetName,
    renamingId: s.renamingPresetId,
    renameText: s.renameText,
    armedId: s.armedDeletePresetId,
    stageEdited: s.flags.stageEdited,
  };
}

function selectCapture(f: FrameState) {
  return captureOffer({ ...f, serviceDown: serviceIsDown(f.serviceRecovery) });
}

function selectLive(f: FrameState): LiveLists {
  return {
    dualEngine: dualEngine(f),
    verifiedPresetIds: f.verifiedPresetIds,
    verifiedPresetIdsBySuperSource: f.verifiedPresetIdsBySuperSource,
  };
}

function Icon({ d }: { d: string }) {
  return (
    <svg className="preset-icon" viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d={d} fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

const PLUS = 'M8 3v10M3 8h10';
const CAMERA = 'M2 5h3l1.5-2h3L11 5h3v8H2zM8 11a2 2 0 1 0 0-4 2 2 0 0 0 0 4z';
const IMPORT = 'M8 2v8M5 7l3 3 3-3M3 13h10';

/** The mark a row shows while another is dragged: the gap the drag would land in, unless it is the row's own. */
function dropMarkOf(drag: RowDrag | null, index: number, count: number): DropMark {
  if (drag === null || drag.slot === drag.fromIndex || drag.slot === drag.fromIndex + 1) return null;
  if (drag.slot === index) return 'before';
  return drag.slot === count && index === count - 1 ? 'after' : null;
}

const PRESET_LIBRARY_ID = 'preset-library';

function nameAreaOf(list: HTMLElement, id: string): HTMLElement | null {
  return list.querySelector<HTMLElement>(`:scope > [data-preset-id="${CSS.escape(id)}"] .preset-name-area`);
}

/**
 * The room of rows not drawn, above or below those that are. Padding would say the same, but a flex
 * item cannot shrink its padding, and the list must shrink to the room the stage leaves it.
 */
function RowsSpacer({ rows, pitch, gap }: { rows: number; pitch: number; gap: number }) {
  if (rows <= 0) return null;
  // The list's gap on its other side makes up the rest.
  return <li className="preset-rows-spacer" role="presentation" aria-hidden="true" style={{ height: rows * pitch - gap }} />;
}

/** Where the keyboard enters the library: the list's row in the tab order, else its first button. */
export function presetLibraryEntry(): HTMLElement | null {
  const library = document.getElementById(PRESET_LIBRARY_ID);
  return library?.querySelector<HTMLElement>('.preset-rows [tabindex="0"]') ?? library?.querySelector<HTMLElement>('button:enabled') ?? null;
}

export function PresetLibraryPanel({ store, frame, library, captureEngine, activePresetActions }: PresetLibraryPanelProps) {
  const view = useStoreSelection(store, selectLibrary);
  const capture = useStoreSelection(frame, selectCapture);
  const live = useStoreSelection(frame, selectLive, sameLiveLists);
  const [filter, setFilter] = useState('');
  const chooser = useRef<HTMLInputElement>(null);
  // Moves act among the shown rows; read when a move is asked for, so the row actions stay one object.
  const shownIds = useRef<string[]>([]);
  // A row the keyboard went to before it was drawn: it takes the focus once it is.
  const pendingFocus = useRef<string | null>(null);
  // The row that holds the list's one place in the tab order: the one last focused.
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const { context } = library;

  const shown = useMemo(() => view.library.filter((summary) => matchesFilter(summary.name, filter)), [view.library, filter]);
  const rowWindow = useRowWindow(shown.length);
  const { list: rows, scrollTo, current: measured } = rowWindow;

  const actions = useMemo<RowActions>(
    () => ({
      load: (id) => void loadPreset(context, id),
      openRename: (id) => openRename(context.editor, id),
      editRenameText: (text) => editRenameText(context.editor, text),
      saveRename: (id) => void renamePreset(context, id, context.editor.getState().renameText),
      cancelRename: () => cancelRename(context.editor),
      pressDelete: (id) => void library.deletion.press(id),
      // React hands the focus back to the moved row after it has moved the row's element.
      moveBy: (id, step) => void library.ordering.step(id, shownIds.current, step),
      focused: setFocusedId,
      moveFocus: (id: string, key: RowStep) => {
        const list = rows.current;
        if (list === null) return;
        const { geometry, viewportHeight } = measured.current;
        const target = steppedRowId(shownIds.current, id, key, rowsPerPage(viewportHeight, geometry));
        if (target === null) return;
        // Only the rows in view are drawn: the one gone to is scrolled in first, and focused once drawn.
        scrollTo(scrollToShow(shownIds.current.indexOf(target), list.scrollTop, viewportHeight, geometry));
        const area = nameAreaOf(list, target);
        if (area !== null) area.focus({ preventScroll: true });
        else pendingFocus.current = target;
      },
    }),
    [context, library, rows, measured, scrollTo],
  );

  useLayoutEffect(() => {
    shownIds.current = shown.map((summary) => summary.id);
  }, [shown]);
  useLayoutEffect(() => {
    const wanted = pendingFocus.current;
    if (wanted === null || rows.current === null) return;
    const area = nameAreaOf(rows.current, wanted);
    if (area === null && shownIds.current.includes(wanted)) return;
    pendingFocus.current = null;
    area?.focus({ preventScroll: true });
  });

  // A row moved with the keys may go past the edge of the view: the view follows it.
  const focusedIndex = focusedId === null ? -1 : shown.findIndex((summary) => summary.id === focusedId);
  useLayoutEffect(() => {
    const list = rows.current;
    if (list === null || focusedIndex < 0 || !list.contains(document.activeElement) || document.activeElement === list) return;
    const { geometry, viewportHeight } = measured.current;
    const top = scrollToShow(focusedIndex, list.scrollTop, viewportHeight, geometry);
    if (top !== list.scrollTop) scrollTo(top);
  }, [focusedIndex, rows, measured, scrollTo]);

  // The preset made active elsewhere (Next/Previous Preset, a show opened) may be far down the list:
  // the view brings it in, as an operator stepping through the running order expects to see it.
  const activeIndex = view.activeId === null ? -1 : shown.findIndex((summary) => summary.id === view.activeId);
  const shownActive = useRef<string | null>(null);
  useLayoutEffect(() => {
    const list = rows.current;
    if (list === null || activeIndex < 0 || shownActive.current === view.activeId) return;
    const { geometry, viewportHeight } = measured.current;
    if (viewportHeight <= 0) return;
    shownActive.current = view.activeId;
    const top = scrollToShow(activeIndex, list.scrollTop, viewportHeight, geometry);
    if (top !== list.scrollTop) scrollTo(top);
  }, [view.activeId, activeIndex, rows, measured, scrollTo]);

  const { drag, onPointerDown, onClickCapture } = useRowDrag(
    rows,
    (id, clientY) => {
      const list = rows.current;
      const fromIndex = shownIds.current.indexOf(id);
      if (list === null || fromIndex < 0) return null;
      // Row 0's top on screen, wherever the list is scrolled to.
      const firstTop = list.getBoundingClientRect().top + list.clientTop - list.scrollTop;
      return { id, fromIndex, slot: slotAt(clientY - firstTop, measured.current.geometry) };
    },
    (id, toIndex) => {
      void library.ordering.moveTo(id, shownIds.current, toIndex);
    },
  );
  const tabStopId = listTabStop(shown, focusedId, view.activeId);
  // The row in the tab order, the one being renamed and the one being dragged stay in the document
  // wherever the list is scrolled, so that the list keeps its stop in the tab order and no focus is lost.
  const kept = [tabStopId, view.renamingId, drag?.id ?? null].map((id) => (id === null ? -1 : shown.findIndex((summary) => summary.id === id)));
  const drawn = drawnRows(rowWindow.range, kept);
  const { pitch, rowHeight } = rowWindow.geometry;
  const gap = pitch - rowHeight;

  const onFileChosen = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    try {
      if (file) await importPresetFile(context, file);
    } finally {
      // Cleared whatever happened, so that the same file can be chosen again.
      input.value = '';
    }
  };

  return (
    <section className="preset-library" id={PRESET_LIBRARY_ID} aria-labelledby="preset-library-heading">
      <header className="preset-library-header">
        <h2 id="preset-library-heading">Presets{view.stageEdited ? ' *' : ''}</h2>
        <div className="preset-library-actions">
          <button
            type="button"
            title={withShortcut('New preset from the stage', 'new-preset', pagePlatform())}
            onClick={() => void createPresetFromStage(context)}
          >
            <Icon d={PLUS} />
            New
          </button>
          <button
            type="button"
            disabled={capture.disabled}
            title={capture.title}
            onClick={() => void captureFromSwitcher(context, captureEngine?.() ?? 0)}
          >
            <Icon d={CAMERA} />
            Capture
          </button>
          <button type="button" onClick={() => chooser.current?.click()}>
            <Icon d={IMPORT} />
            Import
          </button>
          <input
            ref={chooser}
            type="file"
            accept="application/json,.json"
            hidden
            data-testid="preset-import-chooser"
            onChange={(event) => void onFileChosen(event.currentTarget)}
          />
        </div>
        {view.library.length > 0 && (
          <input
            type="search"
            className="preset-filter"
            aria-label="Filter presets"
            placeholder="Filter presets"
            value={filter}
            onChange={(event) => setFilter(event.target.value)}
            onKeyDown={(event) => {
              event.stopPropagation();
              if (event.key === 'Escape') {
                event.preventDefault();
                setFilter('');
              }
            }}
          />
        )}
      </header>
      {/* Its place is kept while no preset is active, so the rows never move when one is loaded. */}
      <div className="active-preset-slot">
        {view.activeId === null ? (
          <p className="active-preset-none">No active preset</p>
        ) : (
          <div className="active-preset-bar">
            <span className="active-preset-name" title={view.activeName ?? ''}>
              {view.activeName}
            </span>
            <button
              type="button"
              aria-label="Update preset"
              title="Update preset"
              disabled={!view.stageEdited}
              onClick={() => void updateActivePreset(context)}
            >
              Update
            </button>
            <button
              type="button"
              aria-label="Export preset"
              title="Export preset"
              onClick={() => void exportActivePreset(context, library.exportFile)}
            >
              Export
            </button>
            {activePresetActions}
          </div>
        )}
      </div>
      {view.library.length === 0 ? (
        <p className="preset-library-empty">No captured presets</p>
      ) : (
        <ul
          ref={rows}
          className={drag === null ? 'preset-rows' : 'preset-rows preset-rows-dragging'}
          aria-label="Preset list"
          onScroll={rowWindow.onScroll}
          onPointerDown={onPointerDown}
          onClickCapture={onClickCapture}
        >
          <RowsSpacer rows={rowWindow.range.start} pitch={pitch} gap={gap} />
          {drawn.map((index) => {
            const summary = shown[index]!;
            const renaming = summary.id === view.renamingId;
            const inRange = index >= rowWindow.range.start && index < rowWindow.range.end;
            return (
              <PresetRow
                key={summary.id}
                summary={summary}
                position={index + 1}
                setSize={shown.length}
                pinnedTop={inRange ? null : index * pitch}
                active={summary.id === view.activeId}
                live={isLive(summary.id, live)}
                liveNote={liveNote(summary.id, live)}
                renaming={renaming}
                renameText={renaming ? view.renameText : ''}
                armed={summary.id === view.armedId}
                tabStop={summary.id === tabStopId}
                actions={actions}
                dragged={drag?.id === summary.id}
                dropMark={dropMarkOf(drag, index, shown.length)}
              />
            );
          })}
          <RowsSpacer rows={shown.length - rowWindow.range.end} pitch={pitch} gap={gap} />
        </ul>
      )}
    </section>
  );
}
