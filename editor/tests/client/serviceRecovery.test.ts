import { describe, expect, it } from 'vitest';
import {
  bannerServiceLine,
  RECOVERY_EXHAUSTED_EVENT,
  RECOVERY_EXHAUSTED_TEXT,
  recoveryAfter,
  recoveryText,
  SERVICE_RUNNING,
  serviceDownTooltip,
  serviceIsDown,
  type RecoveryEvent,
  type ServiceRecovery,
} from '../../src/client/serviceRecovery';

const ended: RecoveryEvent = { name: 'daemon-error', payload: "Orvanta's background service was stopped by signal 9." };
const scheduled = (delayMs: number, attempt = 1): RecoveryEvent => ({
  name: 'daemon-recovery-scheduled',
  payload: { attempt, delayMs },
});
const exhausted: RecoveryEvent = { name: 'daemon-error', payload: RECOVERY_EXHAUSTED_EVENT };
const restarted: RecoveryEvent = { name: 'daemon-restarted' };

function after(...events: RecoveryEvent[]): ServiceRecovery {
  return events.reduce(recoveryAfter, SERVICE_RUNNING);
}

describe('what the banner says about the service, by the Shell\u2019s events', () => {
  it.each([
    ['nothing yet', [], null],
    ['an end by a signal', [ended], "Orvanta's background service was stopped by signal 9."],
    [
      'an end, then the first attempt in 1 s',
      [ended, scheduled(1000)],
      "Orvanta's background service was stopped by signal 9. Restarting the background service in 1 s…",
    ],
    [
      'the second attempt in 5 s',
      [ended, scheduled(1000), ended, scheduled(5000, 2)],
      "Orvanta's background service was stopped by signal 9. Restarting the background service in 5 s…",
    ],
    [
      'the third in 15 s',
      [ended, scheduled(15000, 3)],
      "Orvanta's background service was stopped by signal 9. Restarting the background service in 15 s…",
    ],
    [
      'an attempt with no wait',
      [ended, scheduled(0)],
      "Orvanta's background service was stopped by signal 9. Restarting the background service now…",
    ],
    [
      'an exit with a code',
      [{ name: 'daemon-error', payload: "Orvanta's background service stopped (exit code 1)." }],
      "Orvanta's background service stopped (exit code 1).",
    ],
    [
      'a failed attempt, then the next one',
      [ended, { name: 'daemon-error', payload: 'Automatic daemon recovery failed: port 8090 is in use' }, scheduled(5000, 2)],
      'Orvanta could not restart its background service: port 8090 is in use Restarting the background service in 5 s…',
    ],
    [
      'an attempt announced with no end seen',
      [scheduled(1000)],
      "Orvanta's background service is not running. Restarting the background service in 1 s…",
    ],
    ['recovery exhausted', [ended, scheduled(1000), exhausted], RECOVERY_EXHAUSTED_TEXT],
    ['the give-up kept when the end that led there is reported late', [exhausted, ended], RECOVERY_EXHAUSTED_TEXT],
    ['a restart after the give-up', [exhausted, restarted], null],
    ['a restart after an end', [ended, scheduled(1000), restarted], null],
  ] as const)('%s', (_name, events, text) => {
    const recovery = after(...(events as readonly RecoveryEvent[]));
    expect(recoveryText(recovery)).toBe(text);
    expect(serviceIsDown(recovery)).toBe(text !== null);
    if (text !== null) {
      expect(text).not.toMatch(/None|Some\(|Failed to fetch/);
    }
  });

  it('a malformed schedule says that the service is down without a time', () => {
    const recovery = after(ended, { name: 'daemon-recovery-scheduled', payload: 'soon' });
    expect(recoveryText(recovery)).toBe("Orvanta's background service was stopped by signal 9.");
  });

  it.each([
    ['the service line is already the banner\u2019s first line', 'serviceError', 'Restarting…', { kind: 'down', reason: null, retryInMs: 1 }, null],
    [
      'an action has the first word while the service is down',
      'actionError',
      'Restarting in 5 s…',
      { kind: 'down', reason: null, retryInMs: 5000 },
      'Restarting in 5 s…',
    ],
    ['the service line was dismissed while down', 'actionError', null, { kind: 'exhausted' }, RECOVERY_EXHAUSTED_TEXT],
    ['the service runs', 'actionError', 'Old notice', { kind: 'running' }, null],
  ] as const)('the banner\u2019s second line when %s', (_name, slot, serviceError, recovery, line) => {
    expect(bannerServiceLine(slot, serviceError, recovery as ServiceRecovery)).toBe(line);
  });

  it.each([
    ['Apply', 'The background service is not running; Apply is available again once Orvanta has restarted it'],
    ['Capture', 'The background service is not running; Capture is available again once Orvanta has restarted it'],
  ] as const)('says why %s is disabled', (action, tooltip) => {
    expect(serviceDownTooltip(action)).toBe(tooltip);
  });
});
