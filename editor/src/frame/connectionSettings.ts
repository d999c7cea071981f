import { setError, setFlag } from '../state';
import { connectEnabled } from './connectionIndicator';
import type { SettingsContext } from './settingsContext';

// The show's connection settings: the switcher's address and the animation rate.

export function typeAtemHost(ctx: SettingsContext, text: string): void {
  ctx.frame.update((s) => {
    s.atemHostField = text;
  });
  setFlag(ctx.editor, 'connectionSettingsChanged', true);
}

/**
 * Connects to the address as typed; the service judges it. The steps after a failed one are
 * skipped, and the status then says what the service now has, or nothing when it cannot be read.
 */
export async function connect(ctx: SettingsContext): Promise<void> {
  const { client, editor, frame } = ctx;
  const { atemHostField, connectUnderWay } = frame.getState();
  if (!connectEnabled(atemHostField, connectUnderWay)) return;
  setError(editor, 'connectionError', null);
  // While this is set the second engine cannot be addressed, so the engine choice goes back to 1.
  frame.update((s) => {
    s.connectUnderWay = true;
    s.connectHost = atemHostField.trim();
  });
  const failure = await connectSteps(ctx, atemHostField);
  if (failure !== null) {
    setError(editor, 'connectionError', failure);
    const status = await client.getServiceStatus();
    frame.update((s) => {
      s.currentStatus = status.ok ? status.value : null;
    });
  }
  frame.update((s) => {
    s.connectUnderWay = false;
  });
}

async function connectSteps(ctx: SettingsContext, host: string): Promise<string | null> {
  const answer = await ctx.client.connectAtem(host);
  if (!answer.ok) return answer.error;
  ctx.frame.update((s) => {
    s.currentStatus = answer.value;
  });
  setFlag(ctx.editor, 'connectionSettingsChanged', true);
  const monitor = ctx.monitor();
  if (!monitor) return null;
  const loaded = await monitor.loadSwitcherState();
  if (!loaded.ok) return loaded.error;
  monitor.startStatusPoll();
  return null;
}

/**
 * Sends a committed animation rate; the limits are the service's to judge. An emptied field sends
 * nothing. True when the service took the rate, so the field may show its answer.
 */
export async function commitFrameRate(ctx: SettingsContext, text: string): Promise<boolean> {
  if (text.trim() === '') return false;
  const value = Number(text);
  if (!Number.isFinite(value)) return false;
  setError(ctx.editor, 'connectionError', null);
  const answer = await ctx.client.putServiceSettings({ frameRateHz: value });
  if (!answer.ok) {
    setError(ctx.editor, 'connectionError', answer.error);
    return false;
  }
  ctx.frame.update((s) => {
    s.frameRateHz = answer.value.frameRateHz;
  });
  setFlag(ctx.editor, 'connectionSettingsChanged', true);
  return true;
}
