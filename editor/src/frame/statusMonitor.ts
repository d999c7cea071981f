import type { ServiceClient } from '../client/service';
import type { AtemStatus, CompanionStatus } from '../client/records';
import { canonicalJson } from '../util/canonicalJson';
import { setError, type EditorStore } from '../state';
import { fail, ok, type Result } from '../util/result';
import { recoveryAfter, recoveryText, type RecoveryEvent } from '../client/serviceRecovery';
import {
  companionRequestFinished,
  companionRequestStarted,
  inputNamesFrom,
  isConnected,
  sourceChoicesFrom,
  superSourceIdsFrom,
  takeCompanionLanAnswer,
  type FrameStore,
} from '../state/frameState';

export const STATUS_POLL_INTERVAL_MS = 500;
export const COMPANION_LAN_REFRESH_MS = 5000;

export type FrameClient = Pick<
  ServiceClient,
  'getServiceStatus' | 'getCompanionStatus' | 'getSwitcherState' | 'getServiceSettings' | 'getCompanionLan'
>;

export interface StatusMonitorDeps {
  client: FrameClient;
  frame: FrameStore;
  editor: EditorStore;
  /** Reports the editor's selection again once the service is back. */
  reportSelection?: () => void;
  /** Told at the end of each cycle that saw the switcher connected, to read along at the poll's pace. */
  onConnectedCycle?: () => void;
}

export interface StatusMonitor {
  loadSwitcherState(): Promise<Result<void>>;
  /** Start-up's first status read; starts the poll when it answers. */
  readInitialStatus(): Promise<void>;
  startStatusPoll(): void;
  daemonError(payload: unknown): void;
  /** The Shell says when it tries the service again. */
  recoveryScheduled(payload: unknown): void;
  daemonRestarted(payload: unknown): Promise<void>;
  startCompanionLanRefresh(): void;
  /** The view went: nothing may change any more, and no timer may stay behind. */
  stop(): void;
}

/** Shell events carry a message text, or nothing (null) for a clean restart. */
function payloadText(payload: unknown): string | null {
  if (payload === null || payload === undefined) return null;
  return typeof payload === 'string' ? payload : JSON.stringify(payload);
}

/**
 * Whether two status answers say the same. The service stamps every answer with the time it was made
 * (`updatedAt`), so two reads of an unchanged switcher never match whole; no view shows that time.
 */
export function sameStatus(a: AtemStatus | null, b: AtemStatus | null): boolean {
  if (a === null || b === null) return a === b;
  const { updatedAt: _a, ...restA } = a;
  const { updatedAt: _b, ...restB } = b;
  return canonicalJson(restA) === canonicalJson(restB);
}

export function createStatusMonitor(deps: StatusMonitorDeps): StatusMonitor {
  const { client, frame, editor } = deps;
  let waiting: { timer: ReturnType<typeof setTimeout>; resume: (go: boolean) => void } | null = null;
  let lanTimer: ReturnType<typeof setInterval> | null = null;
  let stopped = false;

  const generation = () => frame.getState().statusPollGeneration;

  function raiseGeneration(): number {
    frame.update((s) => {
      s.statusPollGeneration += 1;
    });
    return generation();
  }

  function cancelWaiting(): void {
    if (!waiting) return;
    clearTimeout(waiting.timer);
    const { resume } = waiting;
    waiting = null;
    resume(false);
  }

  /** Resolves true after the interval, false when a newer poll or a Shell event cancelled it. */
  function pause(): Promise<boolean> {
    return new Promise((resolve) => {
      const entry = {
        timer: setTimeout(() => {
          if (waiting === entry) waiting = null;
          resolve(true);
        }, STATUS_POLL_INTERVAL_MS),
        resume: resolve,
      };
      waiting = entry;
    });
  }

  // The poll mostly reads what it read the last time; writing that again would render every view
  // that follows the frame's state twice a second, in the middle of a drag too.
  function setStatus(status: AtemStatus | null): void {
    if (sameStatus(frame.getState().currentStatus, status)) return;
    frame.update((s) => {
      s.currentStatus = status;
    });
  }

  function emptyVerified(): void {
    const { verifiedPresetIds, verifiedPresetIdsBySuperSource } = frame.getState();
    if (verifiedPresetIds.length === 0 && Object.keys(verifiedPresetIdsBySuperSource).length === 0) return;
    frame.update((s) => {
      s.verifiedPresetIds = [];
      s.verifiedPresetIdsBySuperSource = {};
    });
  }

  function takeCompanionStatus(status: CompanionStatus): void {
    const now = frame.getState();
    const next = {
      verifiedPresetIds: Array.isArray(status.verifiedPresetIds) ? [...status.verifiedPresetIds] : [],
      verifiedPresetIdsBySuperSource: status.verifiedPresetIdsBySuperSource ?? {},
      superSourceIds: Array.isArray(status.superSourceIds) ? [...status.superSourceIds] : now.superSourceIds,
    };
    const current = {
      verifiedPresetIds: now.verifiedPresetIds,
      verifiedPresetIdsBySuperSource: now.verifiedPresetIdsBySuperSource,
      superSourceIds: now.superSourceIds,
    };
    if (canonicalJson(next) === canonicalJson(current)) return;
    frame.update((s) => {
      Object.assign(s, next);
    });
  }

  async function loadSwitcherState(): Promise<Result<void>> {
    const answer = await client.getSwitcherState();
    if (!answer.ok) return fail(answer.error);
    const state = answer.value;
    frame.update((s) => {
      s.superSourceIds = superSourceIdsFrom(state);
      s.inputNames = inputNamesFrom(state);
      s.sourceChoices = sourceChoicesFrom(state);
      s.switcherSuperSources = Array.isArray(state.superSources) ? state.superSources : [];
    });
    return ok(undefined);
  }

  async function cycle(own: number): Promise<void> {
    if (stopped || generation() !== own) return;
    if (!isConnected(frame.getState().currentStatus)) {
      emptyVerified();
      if (!(await pause())) return;
      const wasConnected = isConnected(frame.getState().currentStatus);
      const answer = await client.getServiceStatus();
      if (stopped || generation() !== own) return;
      if (answer.ok) setStatus(answer.value);
      if (!wasConnected && isConnected(frame.getState().currentStatus)) {
        // This reload is an action of its own: its start clears the last action's failure.
        setError(editor, 'actionError', null);
        const loaded = await loadSwitcherState();
        if (!loaded.ok && !stopped) setError(editor, 'actionError', loaded.error);
      }
    } else {
      if (!(await pause())) return;
      const answer = await client.getServiceStatus();
      if (stopped || generation() !== own) return;
      if (answer.ok) setStatus(answer.value);
      const companion = await client.getCompanionStatus();
      if (stopped || generation() !== own) return;
      if (companion.ok) takeCompanionStatus(companion.value);
      else emptyVerified();
      if (isConnected(frame.getState().currentStatus)) deps.onConnectedCycle?.();
    }
    void cycle(own);
  }

  function startStatusPoll(): void {
    if (stopped) return;
    cancelWaiting();
    void cycle(raiseGeneration());
  }

  /** Stops the poll and forgets what it knew, so that stale state never outlives a lost service. */
  function forgetService(): void {
    raiseGeneration();
    cancelWaiting();
    setStatus(null);
    emptyVerified();
  }

  async function readInitialStatus(): Promise<void> {
    // A daemon-error, a restart or a connect while these reads are under way has the newer word:
    // a late answer must neither bring back a status it dropped nor start a poll it stopped.
    const own = generation();
    const status = await client.getServiceStatus();
    if (stopped || !status.ok || generation() !== own) return;
    setStatus(status.value);
    const companion = await client.getCompanionStatus();
    if (stopped || generation() !== own) return;
    if (companion.ok) takeCompanionStatus(companion.value);
    startStatusPoll();
  }

  /** The service's recovery follows the Shell's events; the banner says it in plain words. */
  function followRecovery(event: RecoveryEvent): void {
    const next = recoveryAfter(frame.getState().serviceRecovery, event);
    frame.update((s) => {
      s.serviceRecovery = next;
    });
    const text = recoveryText(next);
    if (text !== null) setError(editor, 'serviceError', text);
  }

  function daemonError(payload: unknown): void {
    if (stopped) return;
    forgetService();
    followRecovery({ name: 'daemon-error', payload });
  }

  function recoveryScheduled(payload: unknown): void {
    if (stopped) return;
    followRecovery({ name: 'daemon-recovery-scheduled', payload });
  }

  async function daemonRestarted(payload: unknown): Promise<void> {
    if (stopped) return;
    forgetService();
    followRecovery({ name: 'daemon-restarted' });
    frame.update((s) => {
      s.companionRequestGeneration += 1;
    });
    const failure = await restartReads();
    if (stopped) return;
    setError(editor, 'serviceError', failure ?? payloadText(payload));
    startStatusPoll();
    if (frame.getState().viewPresent) deps.reportSelection?.();
  }

  /** The reads after a restart, one after another; the first failure's message, or null. */
  async function restartReads(): Promise<string | null> {
    const status = await client.getServiceStatus();
    if (!status.ok) return status.error;
    if (stopped) return null;
    setStatus(status.value);
    const loaded = await loadSwitcherState();
    if (!loaded.ok) return loaded.error;
    const own = frame.getState().companionRequestGeneration;
    const lan = await client.getCompanionLan();
    // Once stopped, the caller drops whatever comes back; after a newer Companion LAN request
    // (an enable in the Preferences dialog) this read has nothing to say.
    if (stopped || frame.getState().companionRequestGeneration !== own) return null;
    return takeCompanionLanAnswer(frame, lan);
  }

  async function refreshCompanionLan(): Promise<void> {
    const state = frame.getState();
    if (stopped || !state.companionLan?.enabled || state.companionRequestUnderWay) return;
    const own = state.companionRequestGeneration;
    companionRequestStarted(frame);
    const answer = await client.getCompanionLan();
    companionRequestFinished(frame);
    const now = frame.getState();
    if (stopped || now.companionRequestGeneration !== own || !now.viewPresent) return;
    const failure = takeCompanionLanAnswer(frame, answer);
    if (failure) setError(editor, 'serviceError', failure);
  }

  function startCompanionLanRefresh(): void {
    if (lanTimer !== null || stopped) return;
    lanTimer = setInterval(() => void refreshCompanionLan(), COMPANION_LAN_REFRESH_MS);
  }

  function stop(): void {
    stopped = true;
    cancelWaiting();
    frame.update((s) => {
      s.statusPollGeneration += 1;
    });
    if (lanTimer !== null) clearInterval(lanTimer);
    lanTimer = null;
  }

  return {
    loadSwitcherState,
    readInitialStatus,
    startStatusPoll,
    daemonError,
    recoveryScheduled,
    daemonRestarted,
    startCompanionLanRefresh,
    stop,
  };
}
