import type { OrvantaBridge } from '../../src/client/bridge';
import { createFrameStore } from '../../src/state/frameState';
import { createSettingsContext, type SettingsClient } from '../../src/frame/settingsContext';
import { createEditorStore } from '../../src/state';
import { ok, type Result } from '../../src/util/result';

type Answer = (...args: unknown[]) => Result<unknown> | Promise<Result<unknown>>;

/** A client whose answers each test sets, recording what every operation was called with. */
export function scriptedSettingsClient() {
  const calls: { name: string; args: unknown[] }[] = [];
  const answers: Record<keyof SettingsClient, Answer> = {
    connectAtem: () => ok({ mode: 'connected', connection: 'connecting' }),
    getServiceStatus: () => ok({ mode: 'mock', connection: 'connected' }),
    getServiceSettings: () => ok({ frameRateHz: 30, mockSuperSourceCount: 1 }),
    putServiceSettings: (settings) => ok(settings),
    getCompanionLan: () => ok({ enabled: false, port: 8092 }),
    putCompanionLan: (enabled) => ok({ enabled, port: 8092 }),
  };
  const client = Object.fromEntries(
    (Object.keys(answers) as (keyof SettingsClient)[]).map((name) => [
      name,
      async (...args: unknown[]) => {
        calls.push({ name, args });
        return answers[name](...args);
      },
    ]),
  ) as unknown as SettingsClient;
  const called = (name: keyof SettingsClient) => calls.filter((call) => call.name === name);
  return { client, calls, answers, called };
}

/** A Shell bridge whose commands answer as the test says; a missing command rejects. */
export function scriptedBridge(commands: Record<string, (args: unknown) => unknown>) {
  const invoked: { command: string; args: unknown }[] = [];
  const bridge = {
    invoke: async (command: string, args?: unknown) => {
      invoked.push({ command, args });
      const run = commands[command];
      if (!run) throw `unknown command ${command}`;
      return run(args);
    },
    listen: async () => () => undefined,
  } as unknown as OrvantaBridge;
  return { bridge, invoked };
}

/** A promise the test settles by hand, to hold an answer back. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

export function settingsSetup(options: { bridge?: OrvantaBridge } = {}) {
  const scripted = scriptedSettingsClient();
  const frame = createFrameStore();
  const editor = createEditorStore();
  const monitor = {
    loads: 0,
    polls: 0,
    loadAnswer: ok(undefined) as Result<void>,
    loadSwitcherState: async () => {
      monitor.loads += 1;
      return monitor.loadAnswer;
    },
    startStatusPoll: () => {
      monitor.polls += 1;
    },
  };
  const ctx = createSettingsContext({ client: scripted.client, editor, frame, bridge: options.bridge, monitor: () => monitor });
  return { ...scripted, frame, editor, monitor, ctx, prefs: ctx.prefs };
}

/** Lets every pending answer arrive. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}
