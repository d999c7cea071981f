import { describe, expect, it } from 'vitest';
import type { OrvantaBridge } from '../../src/client/bridge';
import { createFrameStore } from '../../src/frame/frameState';
import { startFrame, type StartupClient } from '../../src/frame/startup';
import { createEditorStore } from '../../src/state';
import { fail, ok } from '../../src/util/result';

/** A bridge that keeps the page's listeners, so the test can send the Shell's events. */
function recordingBridge(answer: (command: string) => Promise<unknown>) {
  const listeners = new Map<string, (payload: unknown) => void>();
  const invoked: string[] = [];
  const bridge = {
    invoke: (command: string) => {
      invoked.push(command);
      return answer(command);
    },
    listen: async (name: string, handler: (payload: unknown) => void) => {
      listeners.set(name, handler);
      return () => listeners.delete(name);
    },
  } as unknown as OrvantaBridge;
  const send = async (name: string) => {
    listeners.get(name)?.(null);
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { bridge, invoked, send, listeners };
}

const quietClient = {
  getServiceStatus: async () => fail('no service'),
  getCompanionStatus: async () => fail('no service'),
  getSwitcherState: async () => fail('no service'),
  getServiceSettings: async () => ok({ frameRateHz: 25, atemHost: null }),
  getCompanionLan: async () => ok({ enabled: false, port: 8092 }),
  listPresets: async () => fail('no service'),
  reportEditorSelection: async () => fail('no service'),
} as unknown as StartupClient;

describe('close and quit requests from the Shell', () => {
  it('are approved at once, and a refused close is shown in the close slot', async () => {
    const cases = [
      { event: 'native-close-requested', command: 'approve_close', refusal: 'Main window is not available' },
      { event: 'native-quit-requested', command: 'approve_quit', refusal: 'The Shell went away' },
    ];
    for (const c of cases) {
      const approving = recordingBridge(async () => null);
      const editor = createEditorStore();
      const running = startFrame({ client: quietClient, editor, frame: createFrameStore(), bridge: approving.bridge });
      await running.settled;
      await approving.send(c.event);
      await approving.send(c.event);
      expect(approving.invoked.filter((name) => name === c.command)).toEqual([c.command, c.command]);
      expect(editor.getState().errors.closeError).toBeNull();
      running.stop();

      const refusing = recordingBridge(async (command) => (command === c.command ? Promise.reject(c.refusal) : null));
      const refused = createEditorStore();
      const again = startFrame({ client: quietClient, editor: refused, frame: createFrameStore(), bridge: refusing.bridge });
      await again.settled;
      await refusing.send(c.event);
      expect(refused.getState().errors.closeError).toBe(c.refusal);
      again.stop();
    }
  });

  it('go to a feature that answers them itself instead', async () => {
    const shell = recordingBridge(async () => null);
    const asked: string[] = [];
    const running = startFrame({
      client: quietClient,
      editor: createEditorStore(),
      frame: createFrameStore(),
      bridge: shell.bridge,
      eventHandlers: () => ({ 'native-close-requested': () => asked.push('close') }),
    });
    await running.settled;
    await shell.send('native-close-requested');
    expect(asked).toEqual(['close']);
    expect(shell.invoked).not.toContain('approve_close');
    running.stop();
  });
});
