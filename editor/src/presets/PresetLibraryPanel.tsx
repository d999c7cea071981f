import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { dualEngine, type FrameState, type FrameStore } from '../state/frameState';
import type { EditorState, EditorStore } from '../state';
import { useStoreSelection } from '../state/useStore';
import { captureFromSwitcher, createPresetFromStage, exportActivePreset, importPresetFile, updateActivePreset } from './storing';
import { loadPreset } from './loading';
import { cancelRename, editRenameText, openRename, renamePreset } from './renaming';
import type { PresetLibrary } from './library';
import { isLive, liveNote, sameLiveLists, type LiveLists } from './liveNote';
import { listTabStop, steppedRowId } from './listFocus';
import { matchesFilter } from './presetText';
import { PresetRow, type DropMark, type RowActions, type RowStep } from './PresetRow';
import { useRowDrag, type RowDrag } from './useRowDrag';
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
  const rows = useRef<HTMLUListElement>(null);
  // Moves act among the shown rows; read when a move is asked for, so the row actions stay one object.
  const shownIds = useRef<string[]>([]);
  // The row that holds the list's one place in the tab order: the one last focused.
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const { context } = library;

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
        // The list's rows are the shown presets, in their order.
        const shownRows = [...(rows.current?.children ?? [])];
        const ids = shownRows.map((row) => row.getAttribute('data-preset-id') ?? '');
        const target = steppedRowId(ids, id, key);
        if (target === null) return;
        shownRows[ids.indexOf(target)]?.querySelector<HTMLElement>('.preset-name-area')?.focus();
      },
    }),
    [context, library],
  );

  const shown = useMemo(() => view.library.filter((summary) => matchesFilter(summary.name, filter)), [view.library, filter]);
  useLayoutEffect(() => {
    shownIds.current = shown.map((summary) => summary.id);
  }, [shown]);

  const { drag, onPointerDown, onClickCapture } = useRowDrag(rows, (id, toIndex) => {
    void library.ordering.moveTo(id, shownIds.current, toIndex);
  });
  const tabStopId = listTabStop(shown, focusedId, view.activeId);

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
          onPointerDown={onPointerDown}
          onClickCapture={onClickCapture}
        >
          {shown.map((summary, index) => {
            const renaming = summary.id === view.renamingId;
            return (
              <PresetRow
                key={summary.id}
                summary={summary}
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
        </ul>
      )}
    </section>
  );
}
