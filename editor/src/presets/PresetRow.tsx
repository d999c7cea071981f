import { memo, type KeyboardEvent, type SyntheticEvent } from 'react';
import type { PresetSummary } from '../client/records';
import { PresetThumbnail } from './PresetThumbnail';
import { createdAtText, PRESET_NAME_MAX, renamedName } from './presetText';
import type { RowStep } from './listFocus';

/** What a row can ask of the library; one object for the panel's life, so rows can be memoised. */
export interface RowActions {
  load(id: string): void;
  openRename(id: string): void;
  editRenameText(text: string): void;
  saveRename(id: string): void;
  cancelRename(): void;
  pressDelete(id: string): void;
  /** Alt+Shift+Up/Down: one place up (-1) or down (1) among the shown rows. */
  moveBy(id: string, step: 1 | -1): void;
  /** The row took the focus: it now holds the list's place in the tab order. */
  focused(id: string): void;
  /** Up, Down, Page Up, Page Down, Home or End on a row: the focus goes to the row it names. */
  moveFocus(id: string, key: RowStep): void;
}

/** Where a dragged row would land beside this one. */
export type DropMark = 'before' | 'after' | null;

const ROW_STEPS = new Set<string>(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);

interface PresetRowProps {
  summary: PresetSummary;
  /** The row's place in the shown list from 1, and the list's length: most rows are not in the document. */
  position: number;
  setSize: number;
  /**
   * Where a row drawn away from the rows in view sits (the one in the tab order, say), from the top
   * of the list; null for a row among them.
   */
  pinnedTop: number | null;
  active: boolean;
  live: boolean;
  liveNote: string | null;
  renaming: boolean;
  /** The name field's text; only the row being renamed gets it. */
  renameText: string;
  armed: boolean;
  /**
   * The list is one stop of the tab order: only this row's controls can be reached with Tab, and the
   * arrow keys walk the rows, so the second preset is not behind every control of the first.
   */
  tabStop: boolean;
  actions: RowActions;
  /** This row is being dragged. */
  dragged: boolean;
  dropMark: DropMark;
}

/** The keys that move a focused row; Alt+Up/Down alone belong to loading the neighbouring preset. */
function moveStep(event: KeyboardEvent<HTMLElement>): 1 | -1 | null {
  if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return null;
  if (event.key === 'ArrowUp') return -1;
  if (event.key === 'ArrowDown') return 1;
  return null;
}

const MOVE_KEYS = 'Alt+Shift+ArrowUp Alt+Shift+ArrowDown';

/** Clicks and keys inside the name editor act on the editor only: no load, no stage key handling. */
function keepInside(event: SyntheticEvent): void {
  event.stopPropagation();
}

function RenameEditor({ summary, text, actions }: { summary: PresetSummary; text: string; actions: RowActions }) {
  const blank = renamedName(text) === null;
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      actions.saveRename(summary.id);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      actions.cancelRename();
    }
  };
  return (
    <div className="preset-rename" onClick={keepInside} onKeyDown={keepInside} onKeyUp={keepInside} onPointerDown={keepInside}>
      <input
        type="text"
        aria-label="Rename preset"
        maxLength={PRESET_NAME_MAX}
        value={text}
        autoFocus
        onChange={(event) => actions.editRenameText(event.target.value)}
        onKeyDown={onKey}
      />
      <button
        type="button"
        title="Save name"
        aria-label={`Save ${summary.name} name`}
        disabled={blank}
        onClick={() => actions.saveRename(summary.id)}
      >
        <span aria-hidden="true">✓</span>
      </button>
      <button type="button" title="Cancel rename" aria-label="Cancel rename" onClick={() => actions.cancelRename()}>
        <span aria-hidden="true">✕</span>
      </button>
    </div>
  );
}

/** One preset: thumbnail, name area and delete button; redrawn only when what it shows changes. */
export const PresetRow = memo(function PresetRow({
  summary,
  position,
  setSize,
  pinnedTop,
  active,
  live,
  liveNote,
  renaming,
  renameText,
  armed,
  tabStop,
  actions,
  dragged,
  dropMark,
}: PresetRowProps) {
  const { id, name } = summary;
  const tabIndex = tabStop ? 0 : -1;
  const loadName = `Load ${name}`;
  const deleteName = armed ? `Confirm delete ${name}` : `Delete ${name}`;
  const onNameKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      actions.load(id);
    }
  };
  // Keys on any part of the row; the name editor keeps its keys to itself.
  const onRowKey = (event: KeyboardEvent<HTMLLIElement>) => {
    // The plain keys walk the rows; with Alt alone they step through the presets, the page's keys.
    if (ROW_STEPS.has(event.key) && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      actions.moveFocus(id, event.key as RowStep);
      return;
    }
    const step = moveStep(event);
    if (step === null) return;
    event.preventDefault();
    // Nor do they reach the stage, which would nudge the selected box.
    event.stopPropagation();
    actions.moveBy(id, step);
  };
  const classes = [
    'preset-row',
    active ? 'preset-row-active' : '',
    live ? 'preset-row-live' : '',
    dragged ? 'preset-row-dragged' : '',
    dropMark === 'before' ? 'preset-row-drop-before' : '',
    dropMark === 'after' ? 'preset-row-drop-after' : '',
  ]
    .filter(Boolean)
    .join(' ');
  return (
    <li
      className={pinnedTop === null ? classes : `${classes} preset-row-pinned`}
      style={pinnedTop === null ? undefined : { top: pinnedTop }}
      aria-posinset={position}
      aria-setsize={setSize}
      aria-current={active ? 'true' : undefined}
      data-preset-id={id}
      onKeyDown={onRowKey}
      onFocus={() => actions.focused(id)}
    >
      {/* Loads as the name area does, which the keyboard reaches instead. */}
      <button type="button" className="preset-thumbnail-button" aria-label={loadName} tabIndex={-1} onClick={() => actions.load(id)}>
        <PresetThumbnail name={name} boxes={summary.boxes} />
      </button>
      <div
        className="preset-name-area"
        role="button"
        tabIndex={tabIndex}
        aria-label={loadName}
        aria-keyshortcuts={MOVE_KEYS}
        onClick={() => actions.load(id)}
        onKeyDown={onNameKey}
      >
        {renaming ? (
          <RenameEditor summary={summary} text={renameText} actions={actions} />
        ) : (
          <div className="preset-name-line">
            <span className="preset-name" title={name}>
              {name}
            </span>
            <button
              type="button"
              className="preset-rename-button"
              title="Rename preset"
              aria-label={`Rename ${name}`}
              tabIndex={tabIndex}
              onClick={(event) => {
                event.stopPropagation();
                actions.openRename(id);
              }}
            >
              <span aria-hidden="true">✎</span>
            </button>
          </div>
        )}
        {/* One line for both, so a live note leaves the row as tall as every other. */}
        <span className="preset-detail-line">
          <time className="preset-created" dateTime={summary.createdAt}>
            {createdAtText(summary.createdAt)}
          </time>
          {liveNote !== null && <span className="preset-live-note">{liveNote}</span>}
        </span>
      </div>
      {live && <span className="visually-hidden">live</span>}
      <button
        type="button"
        className={armed ? 'preset-delete preset-delete-armed' : 'preset-delete'}
        title={deleteName}
        aria-label={deleteName}
        tabIndex={tabIndex}
        onClick={() => actions.pressDelete(id)}
      >
        <span aria-hidden="true">✕</span>
      </button>
    </li>
  );
});
