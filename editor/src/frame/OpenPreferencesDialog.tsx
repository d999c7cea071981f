import { useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { useModalDialog } from '../widgets/useModalDialog';
import { useStoreSelection } from '../state/useStore';
import { disableCompanionLan, enableCompanionLan, reloadCompanionLan, typeLanPassword } from './companionLanAccess';
import type { FrameState } from '../state/frameState';
import { chooseMockCount, closePreferences, loadMockCount, openLogsFolder, openPreferences, togglePreference } from './preferences';
import { companionControls, companionHeading, LOCAL_PORT, remotePortText } from './preferencesRules';
import type { PreferencesDialogState, SettingsContext } from './settingsContext';

// The state changes in place: a copy of its members is what can be compared.
const selectDialog = (s: PreferencesDialogState): PreferencesDialogState => ({ ...s });

function selectCompanion(s: FrameState) {
  return { record: s.companionLan, busy: s.companionRequestUnderWay };
}

function Alert({ children }: { children: ReactNode }) {
  return (
    <p className="preferences-error" role="alert">
      {children}
    </p>
  );
}

/** The open dialog: kept out of the page's first script, the first frame never shows it. */
export function OpenPreferencesDialog({ settings }: { settings: SettingsContext }) {
  const state = useStoreSelection(settings.prefs, selectDialog);
  const companion = useStoreSelection(settings.frame, selectCompanion);
  const dialog = useRef<HTMLDialogElement>(null);
  const closable = !state.preferencesBusy && !state.mockLoading && !companion.busy;

  useModalDialog(dialog);

  const onKeyDown = (event: KeyboardEvent<HTMLDialogElement>) => {
    // Keys typed here are the dialog's; the stage behind it must not act on them.
    event.stopPropagation();
    if (event.key !== 'Escape') return;
    // Escape closes only when "Done" could; the browser must not close the dialog on its own.
    event.preventDefault();
    closePreferences(settings);
  };

  return (
    <dialog
      ref={dialog}
      className="dialog-box preferences-dialog"
      aria-labelledby="preferences-title"
      tabIndex={-1}
      onKeyDown={onKeyDown}
      onCancel={(event) => {
        event.preventDefault();
        closePreferences(settings);
      }}
      onClose={(event) => {
        // Closed by the browser after all (a repeated Escape): the dialog stays while it is busy. A
        // close event whose dialog has been shown again since (a remount) is old news.
        const element = event.currentTarget;
        if (element.open || !settings.prefs.getState().open) return;
        if (closable) closePreferences(settings);
        else element.showModal();
      }}
    >
      <h2 id="preferences-title">Preferences</h2>
      <ShellPreferences settings={settings} state={state} />
      <MockSection settings={settings} state={state} />
      <CompanionSection settings={settings} state={state} record={companion.record} busy={companion.busy} />
      {state.preferencesError ? <Alert>{state.preferencesError}</Alert> : null}
      <div className="preferences-buttons">
        {settings.bridge && !state.preferences && !state.preferencesBusy ? (
          <button type="button" onClick={() => void openPreferences(settings)}>
            Retry
          </button>
        ) : null}
        <button type="button" className="primary" disabled={!closable} onClick={() => closePreferences(settings)}>
          Done
        </button>
      </div>
    </dialog>
  );
}

interface SectionProps {
  settings: SettingsContext;
  state: PreferencesDialogState;
}

function ShellPreferences({ settings, state }: SectionProps) {
  const { preferences, preferencesBusy } = state;
  if (!preferences) return preferencesBusy ? <p>Loading preferences...</p> : null;
  return (
    <section className="preferences-section" aria-label="Application">
      <label className="preferences-check">
        <input
          type="checkbox"
          checked={preferences.menuBarIcon}
          disabled={preferencesBusy}
          onChange={(event) => void togglePreference(settings, 'menuBarIcon', event.target.checked)}
        />
        Show menu bar icon
      </label>
      <label className="preferences-check">
        <input
          type="checkbox"
          checked={preferences.launchAtLogin}
          disabled={preferencesBusy}
          onChange={(event) => void togglePreference(settings, 'launchAtLogin', event.target.checked)}
        />
        Launch at login
      </label>
      <p>The menu bar icon keeps Orvanta running when the editor closes.</p>
      <button type="button" disabled={preferencesBusy} onClick={() => void openLogsFolder(settings)}>
        Open Logs Folder
      </button>
    </section>
  );
}

function MockSection({ settings, state }: SectionProps) {
  const { mockCount, mockLoaded, mockLoading, mockError } = state;
  return (
    <section className="preferences-section" aria-labelledby="preferences-mock">
      <h3 id="preferences-mock">Mock ATEM</h3>
      <label className="preferences-row">
        <span>SuperSource engines</span>
        <select
          value={String(mockCount)}
          disabled={mockLoading || !mockLoaded}
          onChange={(event) => void chooseMockCount(settings, event.target.value)}
        >
          <option value="1">1</option>
          <option value="2">2</option>
        </select>
      </label>
      <p>Changing to one engine clears the mock SuperSource 2 state. This does not affect a connected ATEM.</p>
      {mockError ? <Alert>{mockError}</Alert> : null}
      {!mockLoaded && !mockLoading ? (
        <button type="button" onClick={() => void loadMockCount(settings)}>
          Retry
        </button>
      ) : null}
    </section>
  );
}

function CompanionSection({ settings, state, record, busy }: SectionProps & { record: FrameState['companionLan']; busy: boolean }) {
  const controls = companionControls(record, busy, state.lanPassword);
  // Uncontrolled: React would copy a controlled value into the element's attribute, and so into the
  // document's markup. The property alone holds the password, set from the store.
  const passwordField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const field = passwordField.current;
    if (field && field.value !== state.lanPassword) field.value = state.lanPassword;
  }, [state.lanPassword]);
  const enable = () => {
    if (controls.setEnabled) void enableCompanionLan(settings);
  };
  return (
    <section className="preferences-section" aria-labelledby="preferences-companion">
      <h3 id="preferences-companion">Companion LAN access: {companionHeading(record, busy)}</h3>
      <p>Trusted networks only: HTTP does not encrypt the password.</p>
      {record?.error ? <Alert>{record.error}</Alert> : null}
      {state.companionError ? <Alert>{state.companionError}</Alert> : null}
      <p className="preferences-ports">
        <span>Local: port {LOCAL_PORT}.</span>
        <span>{remotePortText(record)}</span>
      </p>
      <div className="preferences-row">
        <label className="preferences-row">
          <span>LAN password (8–128 ASCII characters)</span>
          {/* No form around it: nothing may submit the password into the page's address. */}
          <input
            ref={passwordField}
            type="password"
            autoComplete="new-password"
            spellCheck={false}
            onChange={(event) => typeLanPassword(settings, event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') enable();
            }}
          />
        </label>
        <button type="button" disabled={!controls.setEnabled} onClick={enable}>
          {controls.setLabel}
        </button>
      </div>
      {controls.retryShown || controls.disableShown ? (
        <div className="preferences-row">
          {controls.retryShown ? (
            <button type="button" disabled={!controls.othersEnabled} onClick={() => void reloadCompanionLan(settings)}>
              Retry
            </button>
          ) : null}
          {controls.disableShown ? (
            <button type="button" disabled={!controls.othersEnabled} onClick={() => void disableCompanionLan(settings)}>
              Disable LAN access
            </button>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
