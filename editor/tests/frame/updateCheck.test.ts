import { describe, expect, it } from 'vitest';
import type { OrvantaBridge } from '../../src/client/bridge';
import {
  createUpdateChecker,
  createUpdateNoticeStore,
  dismissUpdateNotice,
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
const newerShown = { latestVersion: '9.0.0', upToDateText: null, dismissed: false, shown: true };
const upToDateShown = { latestVersion: null, upToDateText: 'Orvanta 1.0.11 is up to date.', dismissed: false, shown: true };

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
    expect(snapshot(notice.getState())).toEqual({ latestVersion: null, upToDateText: null, dismissed: false, shown: false });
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

  it('lets the check started last decide when two overlap', async () => {
    const notice = createUpdateNoticeStore();
    let answerFirst: (answer: { status: number; body: string }) => void = () => undefined;
    const answers = [
      new Promise<{ status: number; body: string }>((resolve) => (answerFirst = resolve)),
      Promise.resolve(feedOf('1.0.11')),
    ];
    const bridge = {
      updateHost: 'updates.example.com',
      invoke: async () => '1.0.11',
      fetchUpdateFeed: () => answers.shift()!,
    } as unknown as OrvantaBridge;
    const checker = createUpdateChecker(bridge, notice);
    const first = checker.check('automatic');
    await checker.check('menu');
    answerFirst(feedOf('9.0.0'));
    await first;
    expect(notice.getState().latestVersion).toBeNull();
    expect(notice.getState().upToDateText).toBe('Orvanta 1.0.11 is up to date.');
  });

  it('asks nothing when no update host is set, and nothing changes after the view has gone', async () => {
    const notice = createUpdateNoticeStore();
    const empty = standInBridge('1.0.11', [feedOf('9.0.0')], '');
    await createUpdateChecker(empty.bridge, notice).check('menu');
    expect(empty.asked).toEqual([]);

    const gone = standInBridge('1.0.11', [feedOf('9.0.0')]);
    const checker = createUpdateChecker(gone.bridge, notice);
    const late = checker.check('automatic');
    checker.cancel();
    await late;
    expect(updateNoticeShown(notice.getState())).toBe(false);
  });
});
