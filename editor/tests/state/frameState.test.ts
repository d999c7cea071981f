import { describe, expect, it } from 'vitest';
import { createFrameStore, takeSwitcherSuperSources } from '../../src/state/frameState';
import { createStatusMonitor } from '../../src/frame/statusMonitor';
import { createEditorStore } from '../../src/state';
import { scriptedClient, switcher } from '../support/scriptedClient';

const held = (x: number) => [
  { id: 0, boxes: [{ id: 0, enabled: true, source: 1, x, y: 0, size: 500, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 }] },
];

describe('what the switcher holds, as the frame keeps it', () => {
  it('is none until read; an equal answer changes nothing, another replaces it', () => {
    const frame = createFrameStore();
    expect(frame.getState().switcherSuperSources).toBeNull();
    takeSwitcherSuperSources(frame, held(10));
    expect(frame.getState().switcherSuperSources).toEqual(held(10));
    const version = frame.getVersion();
    takeSwitcherSuperSources(frame, held(10));
    expect(frame.getVersion()).toBe(version);
    takeSwitcherSuperSources(frame, held(20));
    expect(frame.getState().switcherSuperSources).toEqual(held(20));
    expect(frame.getVersion()).toBe(version + 1);
  });

  it('an answer without engines reads as a switcher holding none', () => {
    const frame = createFrameStore();
    takeSwitcherSuperSources(frame, undefined as never);
    expect(frame.getState().switcherSuperSources).toEqual([]);
  });

  it('the switcher-state load takes it along with the inputs', async () => {
    const scripted = scriptedClient();
    const frame = createFrameStore();
    const monitor = createStatusMonitor({ client: scripted.client, frame, editor: createEditorStore() });
    await monitor.loadSwitcherState();
    expect(frame.getState().switcherSuperSources).toEqual(switcher.superSources);
    monitor.stop();
  });
});
