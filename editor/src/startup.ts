import type { OrvantaBridge } from './client/bridge';
import type { ServiceClient } from './client/service';
import { setError, type EditorStore } from './state';
import { setPresetLibrary } from './presets/loading';
import { setAsideNotice } from './presets/setAsideNotice';
import { subscribeShellEvents, type ShellEventHandlers } from './frame/shellEvents';
import { createStatusMonitor, type FrameClient, type StatusMonitor } from './frame/statusMonitor';
import { watchSilentSwitcher } from './frame/silentSwitcher';
import { takeCompanionLanAnswer, type FrameStore } from './state/frameState';
import { createUpdateChecker, type UpdateNoticeStore } from './frame/updateCheck';
import { afterFirstFrameWhenIdle } from './util/whenIdle';
import { followDualEngine } from './presets/engineChoice';
import { createLiveWatch } from './presets/liveWatch';
import { createSelectionReporter, startSelectionReports, type SelectionReporter } from './presets/selectionReport';

/** The frame's reads, the library read of the start-up and the selection report. */
export type StartupClient = FrameClient & Pick<ServiceClient, 'listPresets' | 'getPresetsSetAside' | 'reportEditorSelection'>;

export interface FrameDeps {
  client: StartupClient;
  editor: EditorStore;
  frame: FrameStore;
  bridge: OrvantaBridge | undefined;
  /** Handlers that other features of the view give for the Shell's events. */
  eventHandlers?: () => ShellEventHandlers;
  /** The update notice of the view; inside the Shell it is checked at start and from the menu. */
  updateNotice?: UpdateNoticeStore;
}

export interface RunningFrame {
  monitor: StatusMonitor;
  selection: SelectionReporter;
  /** Settles when every start-up read has finished, for callers that wait on them. */
  settled: Promise<void>;
  /** Settles when the first settings read and the first library read have both finished. */
  settingsAndLibraryRead: Promise<void>;
  stop(): void;
}

/**
 * The view's opening: the subscriptions start at once, the service reads and the selection reports
 * once the first frame is drawn and the page is idle, so neither that frame nor the answer to an early
 * press waits for them; each read reports only where it is meant to.
 */
export function startFrame(deps: FrameDeps): RunningFrame {
  const { client, editor, frame, bridge } = deps;
  const selection = createSelectionReporter({ client, editor, frame });
  const live = createLiveWatch({ client, editor, frame });
  const monitor = createStatusMonitor({
    client,
    frame,
    editor,
    reportSelection: () => selection.reportSelection(editor.getState().activePresetId),
    onConnectedCycle: () => live.readWithPoll(),
  });
  frame.update((s) => {
    s.viewPresent = true;
  });
  const present = () => frame.getState().viewPresent;
  const frameShown = afterFirstFrameWhenIdle();
  // The reports start with the first frame, as the reads do, so that frame never waits for a request.
  let stopReports: (() => void) | null = null;
  void frameShown.then(() => {
    if (present()) stopReports = startSelectionReports(selection, editor);
  });
  const stopFollowingEngines = followDualEngine(editor, frame);
  const stopWatchingSwitcher = watchSilentSwitcher(frame);

  const updates = bridge && deps.updateNotice ? createUpdateChecker(bridge, deps.updateNotice) : null;

  const handlers = (): ShellEventHandlers => ({
    ...deps.eventHandlers?.(),
    'native-menu-check-for-updates': () => void updates?.check('menu'),
    'daemon-error': (payload) => monitor.daemonError(payload),
    'daemon-recovery-scheduled': (payload) => monitor.recoveryScheduled(payload),
    'daemon-restarted': (payload) => void monitor.daemonRestarted(payload),
  });
  const subscriptions = bridge ? subscribeShellEvents(bridge, handlers, (message) => setError(editor, 'connectionError', message)) : null;

  void frameShown.then(() => {
    if (present()) void updates?.check('automatic');
  });

  const status = frameShown.then(() => monitor.readInitialStatus());

  const settings = frameShown
    .then(() => client.getServiceSettings())
    .then((answer) => {
      if (!present()) return;
      if (!answer.ok) {
        setError(editor, 'serviceError', answer.error);
        return;
      }
      frame.update((s) => {
        s.frameRateHz = answer.value.frameRateHz;
        // The field is live before this answer comes: what was typed there meanwhile stays.
        if (s.atemHostField === '') s.atemHostField = answer.value.atemHost ?? '';
      });
    });

  const lan = frameShown
    .then(() => client.getCompanionLan())
    .then((answer) => {
      if (!present()) return;
      const failure = takeCompanionLanAnswer(frame, answer);
      if (failure) setError(editor, 'serviceError', failure);
    });
  monitor.startCompanionLanRefresh();

  // A switcher that cannot be read yet leaves the stand-in source choices in place.
  const switcher = frameShown.then(() => monitor.loadSwitcherState()).then(() => undefined);

  // The library as the service keeps it, in its order; a service that cannot be read leaves it empty.
  // What its start could not read is said in the banner, or the library would just look short.
  const presets = frameShown
    .then(() => client.listPresets())
    .then(async (answer) => {
      if (!present() || !answer.ok) return;
      setPresetLibrary(editor, answer.value);
      const setAside = await client.getPresetsSetAside();
      if (!present()) return;
      if (!setAside.ok) setError(editor, 'serviceError', `Could not learn whether presets were set aside: ${setAside.error}`);
      else if (setAside.value) setError(editor, 'serviceError', setAsideNotice(setAside.value));
    });

  return {
    monitor,
    selection,
    settled: Promise.all([status, settings, lan, switcher, presets]).then(() => undefined),
    settingsAndLibraryRead: Promise.all([settings, presets]).then(() => undefined),
    stop() {
      frame.update((s) => {
        s.viewPresent = false;
      });
      // Going away ends the reports with one of none, even before the first frame started them.
      if (stopReports) stopReports();
      else selection.reportSelection(null);
      monitor.stop();
      live.stop();
      stopFollowingEngines();
      stopWatchingSwitcher();
      subscriptions?.cancel();
      updates?.cancel();
    },
  };
}
