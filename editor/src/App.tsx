import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { bridgeErrorText, shellBridge } from './client/bridge';
import { serviceClient } from './client/defaultClient';
import { createEditorStore } from './state';
import { createFrameStore } from './state/frameState';
// Ahead of the bar that holds it, so that its styles keep their place in the page's style sheet.
import { EngineSwitch } from './presets/EngineSwitch';
import { ConnectionBar } from './frame/ConnectionBar';
import { ErrorBanner } from './frame/ErrorBanner';
import { installPointerGestures } from './frame/pointerGestures';
import { PreferencesDialog } from './frame/PreferencesDialog';
import { preferencesFromMenu } from './frame/preferences';
import { createSettingsContext } from './frame/settingsContext';
import { startFrame } from './startup';
import type { StatusMonitor } from './frame/statusMonitor';
import { createUpdateNoticeStore } from './frame/updateCheck';
import { UpdateNotice } from './frame/UpdateNotice';
import { BoxEditor, type BoxMotionControls } from './layout/box-editor/BoxEditor';
import { installNumberFieldDrag } from './widgets/numberFieldDrag';
import { StagePanel, stageSurface } from './layout/stage/StagePanel';
import { SkipLinks, type SkipLink } from './frame/SkipLinks';
import { HideCutToggle } from './motion/controls/HideCutToggle';
import { TransitionDurationField } from './motion/controls/TransitionDurationField';
import { TransitionSection } from './motion/controls/TransitionSection';
import { createPresetLibrary, libraryOperations } from './presets/library';
import { fileSaving } from './presets/exportSaving';
import { MACRO_FILE_FILTER } from './macro/macroChoices';
import { createMacroContext } from './macro/macroDialogState';
import { MacroButton } from './macro/MacroButton';
import { MacroDialog } from './macro/MacroDialog';
import { ClosePrompt } from './documents/ClosePrompt';
import { createShowDocuments } from './documents/showDocuments';
import { PresetLibraryPanel, presetLibraryEntry } from './presets/PresetLibraryPanel';
import { ApplyAgainButton, RecallButtons } from './presets/RecallButtons';
import { RecallStatus } from './presets/RecallStatus';
import { LiveView } from './presets/LiveView';
import { installShowKeys, menuActionHandlers, type ShowActionDeps } from './presets/showActions';
import type { StageController } from './layout/stage/controller';

type VersionState = { kind: 'outside' } | { kind: 'asking' } | { kind: 'known'; version: string } | { kind: 'failed'; message: string };

function useAppVersion(): VersionState {
  const [version, setVersion] = useState<VersionState>(() => (shellBridge() ? { kind: 'asking' } : { kind: 'outside' }));
  useEffect(() => {
    const bridge = shellBridge();
    if (!bridge) return;
    let active = true;
    bridge.invoke('get_app_version').then(
      (answer) => active && setVersion({ kind: 'known', version: String(answer) }),
      (reason: unknown) => active && setVersion({ kind: 'failed', message: bridgeErrorText(reason) }),
    );
    return () => {
      active = false;
    };
  }, []);
  return version;
}

const SKIP_LINKS: SkipLink[] = [
  { label: 'Skip to the stage', target: stageSurface },
  { label: 'Skip to the presets', target: presetLibraryEntry },
];

function versionText(state: VersionState): string {
  switch (state.kind) {
    case 'outside':
      return 'Running outside the Orvanta app';
    case 'asking':
      return 'Version …';
    case 'known':
      return `Version ${state.version}`;
    case 'failed':
      return `Could not read the version: ${state.message}`;
  }
}

/**
 * A part of the page that the first presses (a box tab, the stage) never need: taking over the first
 * frame, React leaves its markup as it was drawn and takes it over in a pass of its own after the rest
 * of the page answers, or at once should it be pressed first.
 */
function TakenOverLater({ children }: { children: ReactNode }) {
  return <Suspense fallback={null}>{children}</Suspense>;
}

export function App() {
  const version = useAppVersion();
  const [store] = useState(createEditorStore);
  const [frame] = useState(createFrameStore);
  const [presets] = useState(() => createPresetLibrary(serviceClient, store, { bridge: shellBridge() }));
  const [shows] = useState(() =>
    createShowDocuments({
      client: serviceClient,
      editor: store,
      frame,
      library: libraryOperations(presets.context),
      bridge: shellBridge(),
      offerDownload: presets.offerDownload,
    }),
  );
  const [macro] = useState(() =>
    createMacroContext({
      client: serviceClient,
      editor: store,
      frame,
      saveFile: fileSaving(shellBridge(), presets.offerDownload, MACRO_FILE_FILTER),
    }),
  );
  // One element for the page's life, so the library's panel is handed nothing new when the page redraws.
  const macroButton = useMemo(() => <MacroButton context={macro} />, [macro]);
  const [updateNotice] = useState(createUpdateNoticeStore);
  const stage = useRef<StageController | null>(null);
  const monitor = useRef<StatusMonitor | null>(null);
  // The context reads the monitor when a setting is applied, never while this renders.
  // eslint-disable-next-line react-hooks/refs
  const [settings] = useState(() =>
    createSettingsContext({ client: serviceClient, editor: store, frame, bridge: shellBridge(), monitor: () => monitor.current }),
  );
  const onStage = useCallback((built: StageController | null) => {
    stage.current = built;
  }, []);
  const currentStage = useCallback(() => stage.current, []);
  const [showActions] = useState<ShowActionDeps>(() => ({
    library: presets.context,
    client: serviceClient,
    editor: store,
    frame,
    stage: currentStage,
  }));
  const [boxMotion] = useState<BoxMotionControls>(() => ({
    sourceToggle: (index) => (
      <TakenOverLater>
        <HideCutToggle store={store} sourceTransition={store.getState().motion.sourceTransitions[index]!} />
      </TakenOverLater>
    ),
    transition: (index) => (
      <TakenOverLater>
        <TransitionSection store={store} index={index} />
      </TakenOverLater>
    ),
  }));

  useEffect(() => {
    const running = startFrame({
      client: serviceClient,
      editor: store,
      frame,
      bridge: shellBridge(),
      eventHandlers: () => ({
        ...shows.eventHandlers(),
        ...menuActionHandlers(showActions),
        'native-menu-preferences': () => preferencesFromMenu(settings),
      }),
      updateNotice,
    });
    monitor.current = running.monitor;
    let present = true;
    void shows.startUp(running.settingsAndLibraryRead, window.location.search, () => present);
    const removeGestures = installPointerGestures(store);
    const removeShowKeys = installShowKeys(showActions);
    // The whole page, so the number fields of modal layers over the view can be dragged as well.
    const removeNumberDrag = installNumberFieldDrag(document.body);
    return () => {
      present = false;
      running.stop();
      monitor.current = null;
      removeGestures();
      removeShowKeys();
      removeNumberDrag();
      presets.stop();
    };
  }, [store, frame, presets, settings, shows, updateNotice, showActions]);

  return (
    <div className="app">
      <SkipLinks links={SKIP_LINKS} />
      <header className="app-header">
        <h1>Orvanta</h1>
        <p aria-label="Application version">{versionText(version)}</p>
      </header>
      <main className="workspace" aria-label="ATEM SuperSource canvas prototype">
        <BoxEditor store={store} frame={frame} onTabChosen={() => stage.current?.forgetCycleKey()} motion={boxMotion} />
        <div className="stage-column">
          <TakenOverLater>
            <ConnectionBar settings={settings} engineSwitch={<EngineSwitch store={store} frame={frame} />} />
          </TakenOverLater>
          <StagePanel
            store={store}
            frame={frame}
            onStage={onStage}
            beside={
              <TakenOverLater>
                <LiveView store={store} frame={frame} />
              </TakenOverLater>
            }
          >
            <TakenOverLater>
              <TransitionDurationField store={store} />
              <RecallButtons store={store} frame={frame} client={serviceClient} stage={currentStage} />
              <RecallStatus store={store} />
            </TakenOverLater>
          </StagePanel>
          <TakenOverLater>
            <PresetLibraryPanel
              store={store}
              frame={frame}
              library={presets}
              captureEngine={() => store.getState().selectedEngine}
              activePresetActions={macroButton}
            />
          </TakenOverLater>
          {/* Always there, so that a message takes a place of its own and moves nothing above it. */}
          <TakenOverLater>
            <div className="message-area">
              <ErrorBanner
                store={store}
                frame={frame}
                bridge={shellBridge()}
                actions={<ApplyAgainButton store={store} frame={frame} client={serviceClient} />}
              />
              <UpdateNotice notice={updateNotice} bridge={shellBridge()} />
            </div>
          </TakenOverLater>
        </div>
      </main>
      <PreferencesDialog settings={settings} />
      <ClosePrompt context={shows.context} />
      <MacroDialog context={macro} />
    </div>
  );
}
