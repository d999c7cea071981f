import type { StartupClient } from '../../src/startup';
import { ok, type Result } from '../../src/util/result';

export const connected = { mode: 'mock', connection: 'connected' };
export const disconnected = { mode: 'mock', connection: 'disconnected' };
export const switcher = {
  superSources: [
    { id: 0, boxes: [] },
    { id: 1, boxes: [] },
  ],
  inputs: [
    { id: 2, shortName: 'CAM2', longName: '' },
    { id: 0, shortName: 'BLK', longName: 'Black' },
    { id: 1, shortName: 'CAM1', longName: 'Camera 1' },
    { id: 9, shortName: '', longName: '' },
  ],
};

/** A client whose answers the test sets, counting the requests it is asked for. */
export function scriptedClient() {
  const calls: Record<string, number> = {};
  const answers: Record<string, () => Result<unknown>> = {
    getServiceStatus: () => ok(connected),
    getCompanionStatus: () => ok({ verifiedPresetIds: ['a'], superSourceIds: [0, 1] }),
    getSwitcherState: () => ok(switcher),
    getServiceSettings: () => ok({ frameRateHz: 25, atemHost: '10.0.0.9' }),
    getCompanionLan: () => ok({ enabled: true, port: 8092 }),
    listPresets: () => ok([]),
    getPresetsSetAside: () => ok(null),
    reportEditorSelection: () => ok(undefined),
  };
  const client = Object.fromEntries(
    Object.keys(answers).map((name) => [
      name,
      async () => {
        calls[name] = (calls[name] ?? 0) + 1;
        return answers[name]!();
      },
    ]),
  ) as unknown as StartupClient;
  return { client, calls, answers, count: (name: string) => calls[name] ?? 0 };
}
