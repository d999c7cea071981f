import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useStoreSelection } from '../state/useStore';
import { connectEnabled, indicatorConnected, indicatorText } from './connectionIndicator';
import { commitFrameRate, connect, typeAtemHost } from './connectionSettings';
import { silentSwitcherHint } from './silentSwitcher';
import type { FrameState } from '../state/frameState';
import { openPreferences } from './preferences';
import type { SettingsContext } from './settingsContext';
import './connection-bar.css';

function selectConnection(s: FrameState) {
  return {
    atemHostField: s.atemHostField,
    connectUnderWay: s.connectUnderWay,
    currentStatus: s.currentStatus,
    companionBusy: s.companionRequestUnderWay,
    silentSwitcherHost: s.silentSwitcherHost,
  };
}

const selectRate = (s: FrameState) => s.frameRateHz;

interface ConnectionBarProps {
  settings: SettingsContext;
  /** The SuperSource engine choice, shown before the frame rate. */
  engineSwitch: ReactNode;
}

/** The show's connection settings above the stage. */
export function ConnectionBar({ settings, engineSwitch }: ConnectionBarProps) {
  const { atemHostField, connectUnderWay, currentStatus, companionBusy, silentSwitcherHost } = useStoreSelection(settings.frame, selectConnection);
  const canConnect = connectEnabled(atemHostField, connectUnderWay);
  const connected = indicatorConnected(currentStatus);
  return (
    <section className="connection-bar" aria-label="Connection">
      <label className="connection-field">
        <span>ATEM IP address</span>
        <input
          type="text"
          aria-label="ATEM IP address"
          inputMode="decimal"
          maxLength={15}
          placeholder="192.168.1.100"
          autoComplete="off"
          spellCheck={false}
          value={atemHostField}
          onChange={(event) => typeAtemHost(settings, event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && canConnect) void connect(settings);
          }}
        />
      </label>
      <button type="button" className="connection-connect" disabled={!canConnect} onClick={() => void connect(settings)}>
        {connectUnderWay ? 'Connecting' : 'Connect'}
      </button>
      <span className="connection-indicator">
        <span className={`connection-dot ${connected ? 'connected' : 'disconnected'}`} aria-hidden="true" />
        <span role="status" title={indicatorText(currentStatus, connectUnderWay)}>
          {indicatorText(currentStatus, connectUnderWay)}
        </span>
      </span>
      {settings.bridge ? null : (
        <button type="button" disabled={companionBusy} onClick={() => void openPreferences(settings)}>
          Settings
        </button>
      )}
      {engineSwitch}
      <FrameRateField settings={settings} />
      {silentSwitcherHost !== null ? (
        <p className="connection-hint" role="note">
          {silentSwitcherHint(silentSwitcherHost)}
        </p>
      ) : null}
    </section>
  );
}

function rateText(rate: number | null): string {
  return rate === null ? '' : String(rate);
}

/**
 * Sent when committed (leaving the field, Enter, the stepper, the end of a drag), not on each
 * keystroke; after a refusal the field keeps what was typed.
 */
function FrameRateField({ settings }: { settings: SettingsContext }) {
  const stored = useStoreSelection(settings.frame, selectRate, Object.is);
  const [text, setText] = useState(() => rateText(stored));
  const field = useRef<HTMLInputElement>(null);
  // A change of the stored rate replaces what is shown, in the same render that brings it; but the
  // first rate read arrives after the field is live, and what was typed there before it stays.
  const [shownFor, setShownFor] = useState(stored);
  if (!Object.is(shownFor, stored)) {
    setShownFor(stored);
    if (shownFor !== null || text === rateText(null)) setText(rateText(stored));
  }

  useEffect(() => {
    const element = field.current;
    if (!element) return;
    const onCommit = () => {
      void commitFrameRate(settings, element.value).then((taken) => {
        if (taken) setText(rateText(settings.frame.getState().frameRateHz));
      });
    };
    // React's onChange follows every keystroke; the element's own change event is the commit.
    element.addEventListener('change', onCommit);
    return () => element.removeEventListener('change', onCommit);
  }, [settings]);

  return (
    <label className="connection-field">
      <span>Animation rate</span>
      <input
        ref={field}
        type="number"
        aria-label="Animation frame rate"
        min={1}
        max={60}
        step={1}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onBlur={(event) => {
          if (event.target.value.trim() === '') setText(rateText(settings.frame.getState().frameRateHz));
        }}
      />
      <span>Hz</span>
    </label>
  );
}
