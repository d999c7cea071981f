import type { AtemStatus, CompanionLanSettings, SwitcherState } from '../client/records';
import { createStore, type Store } from './store';
import type { Result } from '../util/result';
import { SERVICE_RUNNING, type ServiceRecovery } from '../client/serviceRecovery';
import { canonicalJson } from '../util/canonicalJson';

export interface SourceChoice {
  id: number;
  name: string;
}

/** What the frame follows of the service and the switcher while the view is open. */
export interface FrameState {
  viewPresent: boolean;
  currentStatus: AtemStatus | null;
  superSourceIds: number[];
  verifiedPresetIds: string[];
  verifiedPresetIdsBySuperSource: Record<string, string[]>;
  statusPollGeneration: number;
  companionRequestGeneration: number;
  /** Set while any Companion LAN read or write is under way, of the dialog or of the refresh. */
  companionRequestUnderWay: boolean;
  companionRequestsInFlight: number;
  companionLan: CompanionLanSettings | null;
  connectUnderWay: boolean;
  inputNames: Map<number, string>;
  /** The boxes each engine of the switcher holds, as last read; none before the first read. */
  switcherSuperSources: SwitcherState['superSources'] | null;
  sourceChoices: SourceChoice[];
  frameRateHz: number | null;
  atemHostField: string;
  /** What the Shell last said about the background service; not running between its stop and its return. */
  serviceRecovery: ServiceRecovery;
  /** The address of the last connect, for the words about a switcher that does not answer. */
  connectHost: string | null;
  /** The switcher being connected that has not answered for a while, or null. */
  silentSwitcherHost: string | null;
}

export type FrameStore = Store<FrameState>;

const FIRST_INPUTS = 20;

/** Offered before the switcher has told us its inputs. */
export function initialSourceChoices(): SourceChoice[] {
  return [{ id: 0, name: 'Black' }, ...Array.from({ length: FIRST_INPUTS }, (_, i) => ({ id: i + 1, name: `Input ${i + 1}` }))];
}

export function initialFrameState(): FrameState {
  return {
    viewPresent: false,
    currentStatus: null,
    superSourceIds: [],
    verifiedPresetIds: [],
    verifiedPresetIdsBySuperSource: {},
    statusPollGeneration: 0,
    companionRequestGeneration: 0,
    companionRequestUnderWay: false,
    companionRequestsInFlight: 0,
    companionLan: null,
    connectUnderWay: false,
    inputNames: new Map(),
    switcherSuperSources: null,
    sourceChoices: initialSourceChoices(),
    frameRateHz: null,
    atemHostField: '',
    serviceRecovery: SERVICE_RUNNING,
    connectHost: null,
    silentSwitcherHost: null,
  };
}

export function createFrameStore(): FrameStore {
  return createStore(initialFrameState());
}

/**
 * Takes what the switcher's engines hold now. Read many times a second while a move plays, and
 * mostly unchanged while idle: an answer equal to the last one changes nothing and renders nothing.
 */
export function takeSwitcherSuperSources(frame: FrameStore, superSources: SwitcherState['superSources']): void {
  const next = Array.isArray(superSources) ? superSources : [];
  const current = frame.getState().switcherSuperSources;
  if (current !== null && canonicalJson(current) === canonicalJson(next)) return;
  frame.update((s) => {
    s.switcherSuperSources = next;
  });
}

/** Takes the service's Companion LAN answer into the frame; a failed answer's text comes back. */
export function takeCompanionLanAnswer(frame: FrameStore, answer: Result<CompanionLanSettings>): string | null {
  if (!answer.ok) return answer.error;
  frame.update((s) => {
    s.companionLan = answer.value;
  });
  return null;
}

/**
 * Companion LAN requests overlap (the refresh, the dialog's reload, a write): the mark stays until
 * the last of them has finished, so one that ends early never clears it for another.
 */
export function companionRequestStarted(frame: FrameStore): void {
  frame.update((s) => {
    s.companionRequestsInFlight += 1;
    s.companionRequestUnderWay = true;
  });
}

export function companionRequestFinished(frame: FrameStore): void {
  frame.update((s) => {
    s.companionRequestsInFlight = Math.max(0, s.companionRequestsInFlight - 1);
    s.companionRequestUnderWay = s.companionRequestsInFlight > 0;
  });
}

export function isConnected(status: AtemStatus | null): boolean {
  return status?.connection === 'connected';
}

/** Both engines can be addressed only while a real or mock switcher with two of them is connected. */
export function dualEngine(state: FrameState): boolean {
  return !state.connectUnderWay && isConnected(state.currentStatus) && state.superSourceIds.includes(0) && state.superSourceIds.includes(1);
}

type SwitcherInput = SwitcherState['inputs'][number];

/**
 * Whether the switcher lets a SuperSource box show the input. A service that does not say what its
 * inputs may be used for offers them all, as before it could.
 */
export function mayBeBoxSource(input: SwitcherInput): boolean {
  const uses = input.availability;
  return !Array.isArray(uses) || uses.includes('superSourceBox');
}

/**
 * Input 0 is always black; the others are named as well as the switcher lets us, and only those a
 * box may show are offered.
 */
export function sourceChoicesFrom(state: SwitcherState): SourceChoice[] {
  const inputs = [...(state.inputs ?? [])].filter((input) => input.id !== 0 && mayBeBoxSource(input)).sort((a, b) => a.id - b.id);
  return [{ id: 0, name: 'Black' }, ...inputs.map((input) => ({ id: input.id, name: input.longName || input.shortName || `Input ${input.id}` }))];
}

export interface SourceOption {
  id: number;
  label: string;
  available: boolean;
}

/**
 * The list a box's source is picked from: the choices, and first the box's own source when the
 * switcher no longer offers it, so that the list still shows what the box holds.
 */
export function sourceOptionsFor(choices: SourceChoice[], source: number, inputNames: Map<number, string>): SourceOption[] {
  const options = choices.map((choice) => ({ id: choice.id, label: `${choice.id} · ${choice.name}`, available: true }));
  if (choices.some((choice) => choice.id === source)) return options;
  const name = inputNames.get(source);
  const label = `${source}${name ? ` · ${name}` : ''} (not available)`;
  return [{ id: source, label, available: false }, ...options];
}

export function inputNamesFrom(state: SwitcherState): Map<number, string> {
  return new Map((state.inputs ?? []).map((input) => [input.id, input.shortName]));
}

export function superSourceIdsFrom(state: SwitcherState): number[] {
  return (state.superSources ?? []).map((superSource) => superSource.id);
}
