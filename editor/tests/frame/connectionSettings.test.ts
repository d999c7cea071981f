import { describe, expect, it } from 'vitest';
import { connectEnabled, indicatorText } from '../../src/frame/connectionIndicator';
import { commitFrameRate, connect, typeAtemHost } from '../../src/frame/connectionSettings';
import { followDualEngine } from '../../src/presets/engineChoice';
import { fail } from '../../src/util/result';
import { deferred, settingsSetup } from './settingsFixture';

describe('the connection indicator', () => {
  it.each([
    ['a connected mock', { mode: 'mock', connection: 'connected' }, false, 'Connected: Mock ATEM'],
    [
      'a connected ATEM with its name',
      { mode: 'connected', connection: 'connected', productIdentifier: 'ATEM Mini Extreme' },
      false,
      'Connected: ATEM Mini Extreme',
    ],
    ['a connected ATEM without a name', { mode: 'connected', connection: 'connected' }, false, 'Connected: Unknown ATEM'],
    ['a connected ATEM with an empty name', { mode: 'connected', connection: 'connected', productIdentifier: '' }, false, 'Connected: Unknown ATEM'],
    ['a switcher being reached', { mode: 'connected', connection: 'connecting' }, false, 'Connecting'],
    ['a connect under way', { mode: 'mock', connection: 'disconnected' }, true, 'Connecting'],
    ['a connect under way without a status', null, true, 'Connecting'],
    ['an unknown connection word', { mode: 'connected', connection: 'lost' }, false, 'Disconnected'],
    ['no status at all', null, false, 'Disconnected'],
  ] as const)('names %s', (_case, status, underWay, text) => {
    expect(indicatorText(status, underWay)).toBe(text);
  });

  it.each([
    ['', false, false],
    ['   ', false, false],
    [' 10.0.0.1 ', false, true],
    ['10.0.0.1', true, false],
  ])('enables Connect for %j (connect under way: %s): %s', (text, underWay, enabled) => {
    expect(connectEnabled(text, underWay)).toBe(enabled);
  });
});

describe('connecting', () => {
  it('sends the address as typed, marks the show changed, reloads the switcher and restarts the poll', async () => {
    const t = settingsSetup();
    typeAtemHost(t.ctx, ' 10.0.0.9');
    t.editor.update((s) => void (s.flags.connectionSettingsChanged = false));
    t.editor.update((s) => void (s.errors.connectionError = 'an older failure'));
    const answer = deferred<ReturnType<typeof fail> | { ok: true; value: unknown }>();
    t.answers.connectAtem = () => answer.promise as never;
    const running = connect(t.ctx);
    expect(t.frame.getState().connectUnderWay).toBe(true);
    expect(t.editor.getState().errors.connectionError).toBeNull();
    answer.resolve({ ok: true, value: { mode: 'connected', connection: 'connecting' } });
    await running;
    expect(t.called('connectAtem')[0]!.args).toEqual([' 10.0.0.9']);
    expect(t.frame.getState().currentStatus).toEqual({ mode: 'connected', connection: 'connecting' });
    expect(t.editor.getState().flags.connectionSettingsChanged).toBe(true);
    expect([t.monitor.loads, t.monitor.polls]).toEqual([1, 1]);
    expect(t.frame.getState().connectUnderWay).toBe(false);
  });

  it.each([
    ['the connect fails', 'connect', { ok: true }, { mode: 'mock', connection: 'connected' }, [0, 0], false],
    ['the connect fails and so does the status read', 'connect', { ok: false }, null, [0, 0], false],
    ['the switcher state cannot be read', 'load', { ok: true }, { mode: 'mock', connection: 'connected' }, [1, 0], true],
  ] as const)('skips the rest when %s', async (_case, failing, statusRead, status, counts, changed) => {
    const t = settingsSetup();
    typeAtemHost(t.ctx, '999.1.1.1');
    t.editor.update((s) => void (s.flags.connectionSettingsChanged = false));
    if (failing === 'connect') t.answers.connectAtem = () => fail('Enter an IPv4 address such as 192.168.1.100.');
    else t.monitor.loadAnswer = fail('Enter an IPv4 address such as 192.168.1.100.');
    if (!statusRead.ok) t.answers.getServiceStatus = () => fail('Failed to fetch');
    t.frame.update((s) => void (s.currentStatus = { mode: 'connected', connection: 'connected' }));
    await connect(t.ctx);
    expect(t.editor.getState().errors.connectionError).toBe('Enter an IPv4 address such as 192.168.1.100.');
    expect(t.frame.getState().currentStatus).toEqual(status);
    expect([t.monitor.loads, t.monitor.polls]).toEqual(counts);
    expect(t.editor.getState().flags.connectionSettingsChanged).toBe(changed);
    expect(t.frame.getState().atemHostField).toBe('999.1.1.1');
    expect(t.frame.getState().connectUnderWay).toBe(false);
  });

  it('takes the engine choice back to SuperSource 1 as soon as the connect starts', async () => {
    const t = settingsSetup();
    t.frame.update((s) => {
      s.currentStatus = { mode: 'mock', connection: 'connected' };
      s.superSourceIds = [0, 1];
    });
    const stopFollowing = followDualEngine(t.editor, t.frame);
    t.editor.update((s) => void (s.selectedEngine = 1));
    typeAtemHost(t.ctx, '10.0.0.9');
    expect(t.editor.getState().selectedEngine).toBe(1);
    const answer = deferred<{ ok: true; value: unknown }>();
    t.answers.connectAtem = () => answer.promise as never;
    const running = connect(t.ctx);
    expect(t.editor.getState().selectedEngine).toBe(0);
    answer.resolve({ ok: true, value: { mode: 'mock', connection: 'connected' } });
    await running;
    stopFollowing();
  });

  it('does nothing for a blank address or while a connect is under way', async () => {
    const t = settingsSetup();
    typeAtemHost(t.ctx, '  ');
    await connect(t.ctx);
    typeAtemHost(t.ctx, '10.0.0.1');
    t.frame.update((s) => void (s.connectUnderWay = true));
    await connect(t.ctx);
    expect(t.called('connectAtem')).toHaveLength(0);
  });
});

describe('the animation rate', () => {
  it('sends the rate alone, shows the answer and marks the show changed', async () => {
    const t = settingsSetup();
    t.editor.update((s) => void (s.errors.connectionError = 'an older failure'));
    expect(await commitFrameRate(t.ctx, '24')).toBe(true);
    expect(t.called('putServiceSettings')[0]!.args).toEqual([{ frameRateHz: 24 }]);
    expect(t.frame.getState().frameRateHz).toBe(24);
    expect(t.editor.getState().flags.connectionSettingsChanged).toBe(true);
    expect(t.editor.getState().errors.connectionError).toBeNull();
  });

  it.each(['0', '61', '24.5'])('leaves %s to the service to judge, and keeps the stored rate on a refusal', async (typed) => {
    const t = settingsSetup();
    t.frame.update((s) => void (s.frameRateHz = 30));
    t.answers.putServiceSettings = () => fail('frameRateHz must be a whole number from 1 to 60');
    expect(await commitFrameRate(t.ctx, typed)).toBe(false);
    expect(t.called('putServiceSettings')[0]!.args).toEqual([{ frameRateHz: Number(typed) }]);
    expect(t.editor.getState().errors.connectionError).toBe('frameRateHz must be a whole number from 1 to 60');
    expect(t.frame.getState().frameRateHz).toBe(30);
    expect(t.editor.getState().flags.connectionSettingsChanged).toBe(false);
  });

  it('sends nothing for an emptied field', async () => {
    const t = settingsSetup();
    expect(await commitFrameRate(t.ctx, ' ')).toBe(false);
    expect(t.calls).toHaveLength(0);
  });
});
