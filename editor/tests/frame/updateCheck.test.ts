import { describe, expect, it, vi } from 'vitest';
import type { OrvantaBridge } from '../../src/client/bridge';
import {
  createUpdateChecker,
  createUpdateNoticeStore,
  dismissUpdateNotice,
  UPDATE_CHECKS_OFF,
  updateNoticeShown,
  type UpdateNoticeState,
} from '../../src/frame/updateCheck';

type FeedStep = { status: number; body: string } | 'fails';

/** A bridge that answers the running version and then each feed request from the test's list. */
function standInBridge(running: string, feed: FeedStep[], updateHost = 'updates.example.com') {
  const asked: string[] = [];
  const bridge = {
    updateHost,
    invoke: async (command: string) => {
      asked.push(command);
      if (command === 'get_app_version') return running;
      throw `unknown command ${command}`;
    },
    fetchUpdateFeed: async () => {
      asked.push('fetchUpdateFeed');
      const step = feed.shift();
      if (!step || step === 'fails') throw 'error sending request for url (https://updates.example.com/orvanta/latest.json)';
      return step;
    },
  } as unknown as OrvantaBridge;
  return { bridge, asked };
}

const feedOf = (version: string) => ({ status: 200, body: JSON.stringify({ version }) });
const snapshot = (state: UpdateNoticeState) => ({ ...state, shown: updateNoticeShown(state) });
const newerShown = { latestVersion: '9.0.0', outcomeText: null, dismissed: false, shown: true };
const upToDateShown = { latestVersion: null, outcomeText: 'Orvanta 1.0.11 is up to date.', dismissed: false, shown: true };

describe('the update check', () => {
  it('shows a newer version, on start and from the menu', async () => {
    for (const trigger of ['automatic', 'menu'] as const) {
      const notice = createUpdateNoticeStore();
      const { bridge } = standInBridge('1.0.11', [feedOf('9.0.0')]);
      await createUpdateChecker(bridge, notice).check(trigger);
      expect(snapshot(notice.getState())).toEqual(newerShown);
    }
  });

  it('says the running version is up to date only when asked from the menu', async () => {
    const notice = createUpdateNoticeStore();
    const { bridge } = standInBridge('1.0.11', [feedOf('1.0.11'), feedOf('1.0.11')]);
    const checker = createUpdateChecker(bridge, notice);
    await checker.check('automatic');
    expect(snapshot(notice.getState())).toEqual({ latestVersion: null, outcomeText: null, dismissed: false, shown: false });
    await checker.check('menu');
    expect(snapshot(notice.getState())).toEqual(upToDateShown);
  });

  it('leaves the notice as it was when a check from the menu fails on the way', async () => {
    const failures: FeedStep[] = ['fails', { status: 500, body: '' }, { status: 200, body: 'not json' }, { status: 200, body: '{}' }];
    const notice = createUpdateNoticeStore();
    const { bridge } = standInBridge('1.0.11', [feedOf('9.0.0'), ...failures]);
    const checker = createUpdateChecker(bridge, notice);
    await checker.check('automatic');
    dismissUpdateNotice(notice);
    const before = snapshot(notice.getState());
    for (const _ of failures) {
      await expect(checker.check('menu')).resolves.toBeUndefined();
      expect(snapshot(notice.getState())).toEqual(before);
    }
  });

  it('shows a dismissed notice again after a later check from the menu', async () => {
    const notice = createUpdateNoticeStore();
    const { bridge } = standInBridge('1.0.11', [feedOf('9.0.0'), feedOf('9.0.0'), feedOf('1.0.11')]);
    const checker = createUpdateChecker(bridge, notice);
    await checker.check('automatic');
    dismissUpdateNotice(notice);
    expect(updateNoticeShown(notice.getState())).toBe(false);
    await checker.check('menu');
    expect(snapshot(notice.getState())).toEqual(newerShown);
    dismissUpdateNotice(notice);
    await checker.check('menu');
    expect(snapshot(notice.getState())).toEqual(upToDateShown);
  });

  it('runs one check at a time: checks asked for meanwhile join it, and the menu\u2019s among them is answered', async () => {
    const cases: [name: string, first: 'automatic' | 'menu', joining: ('automatic' | 'menu')[], feed: string, shown: ReturnType<typeof snapshot>][] =
      [
        ['a newer version, found once for all', 'automatic', ['menu', 'automatic'], '9.0.0', newerShown],
        ['the menu joining the start-up check still hears it is up to date', 'automatic', ['menu'], '1.0.11', upToDateShown],
        ['forty checks from the menu', 'menu', Array.from({ length: 39 }, () => 'menu' as const), '1.0.11', upToDateShown],
      ];
    for (const [name, first, joining, feed, shown] of cases) {
      const notice = createUpdateNoticeStore();
      let fetched = 0;
      let answer: (step: { status: number; body: string }) => void = () => undefined;
      const bridge = {
        updateHost: 'updates.example.com',
        invoke: async () => '1.0.11',
        fetchUpdateFeed: () => {
          fetched += 1;
          return new Promise<{ status: number; body: string }>((resolve) => (answer = resolve));
        },
      } as unknown as OrvantaBridge;
      const checker = createUpdateChecker(bridge, notice);
      const checks = [checker.check(first)];
      await vi.waitFor(() => expect(fetched, name).toBe(1));
      checks.push(...joining.map((trigger) => checker.check(trigger)));
      answer(feedOf(feed));
      await Promise.all(checks);
      expect(fetched, name).toBe(1);
      expect(snapshot(notice.getState()), name).toEqual(shown);

      // The next check, once this one has ended, asks the feed afresh.
      const next = checker.check('menu');
      await vi.waitFor(() => expect(fetched, name).toBe(2));
      answer(feedOf('1.0.11'));
      await next;
    }
  });

  it('from the menu without an update host, says update checks are off in this build and asks nothing', async () => {
    const notice = createUpdateNoticeStore();
    const empty = standInBridge('1.0.11', [feedOf('9.0.0')], '');
    const checker = createUpdateChecker(empty.bridge, notice);
    await checker.check('automatic');
    expect(updateNoticeShown(notice.getState())).toBe(false);
    await checker.check('menu');
    expect(snapshot(notice.getState())).toEqual({ latestVersion: null, outcomeText: UPDATE_CHECKS_OFF, dismissed: false, shown: true });
    dismissUpdateNotice(notice);
    await checker.check('menu');
    expect(updateNoticeShown(notice.getState())).toBe(true);
    expect(empty.asked).toEqual([]);
  });

  it('changes nothing after the view has gone', async () => {
    const notice = createUpdateNoticeStore();
    const gone = standInBridge('1.0.11', [feedOf('9.0.0')]);
    const checker = createUpdateChecker(gone.bridge, notice);
    const late = checker.check('automatic');
    checker.cancel();
    await late;
    expect(updateNoticeShown(notice.getState())).toBe(false);
  });
});
