import type { OrvantaBridge } from '../client/bridge';
import { createStore, type Store } from '../state/store';
import { feedVersionOf, isNewerVersion } from './updateVersion';

/** What the update notice shows. Nothing of it is kept between runs. */
export interface UpdateNoticeState {
  latestVersion: string | null;
  upToDateText: string | null;
  dismissed: boolean;
}

export type UpdateNoticeStore = Store<UpdateNoticeState>;

export function createUpdateNoticeStore(): UpdateNoticeStore {
  return createStore<UpdateNoticeState>({ latestVersion: null, upToDateText: null, dismissed: false });
}

export function updateNoticeShown(state: UpdateNoticeState): boolean {
  return !state.dismissed && (state.latestVersion !== null || state.upToDateText !== null);
}

export function dismissUpdateNotice(notice: UpdateNoticeStore): void {
  notice.update((s) => {
    s.dismissed = true;
  });
}

/** A failure to open the page is not shown to the user; the Shell logs it. */
export function openDownloadPage(bridge: OrvantaBridge): void {
  bridge.openUpdatePage().catch(() => undefined);
}

export type UpdateCheckTrigger = 'automatic' | 'menu';

export interface UpdateChecker {
  /** Settles when the check has ended, whatever its outcome. */
  check(trigger: UpdateCheckTrigger): Promise<void>;
  /** Answers still under way change nothing any more. */
  cancel(): void;
}

export function createUpdateChecker(bridge: OrvantaBridge, notice: UpdateNoticeStore): UpdateChecker {
  // When checks overlap, the one started last decides; an earlier one's late answer is dropped.
  let generation = 0;

  async function check(trigger: UpdateCheckTrigger): Promise<void> {
    const mine = ++generation;
    // Without a configured host there is no feed: the check ends before it asks anything.
    if (!bridge.updateHost) return;
    const running = await bridge.invoke('get_app_version');
    if (typeof running !== 'string') return;
    const latest = feedVersionOf(await bridge.fetchUpdateFeed());
    if (latest === null || mine !== generation) return;
    if (isNewerVersion(latest, running)) {
      notice.update((s) => {
        s.latestVersion = latest;
        s.upToDateText = null;
        s.dismissed = false;
      });
    } else if (trigger === 'menu') {
      notice.update((s) => {
        s.latestVersion = null;
        s.upToDateText = `Orvanta ${running} is up to date.`;
        s.dismissed = false;
      });
    }
  }

  return {
    // Every failure on the way ends the check silently and leaves the notice as it was.
    check: (trigger) => check(trigger).catch(() => undefined),
    cancel() {
      generation += 1;
    },
  };
}
