import type { OrvantaBridge } from '../client/bridge';
import { createStore, type Store } from '../state/store';
import { feedVersionOf, isNewerVersion } from './updateVersion';

/** What the update notice shows. Nothing of it is kept between runs. */
export interface UpdateNoticeState {
  latestVersion: string | null;
  /** The sentence a check from the menu ended with when it offers no download: up to date, or checks off. */
  outcomeText: string | null;
  dismissed: boolean;
}

/** A build made without an update host has no feed to ask; a check from the menu says so. */
export const UPDATE_CHECKS_OFF = 'Update checks are off in this build.';

export type UpdateNoticeStore = Store<UpdateNoticeState>;

export function createUpdateNoticeStore(): UpdateNoticeStore {
  return createStore<UpdateNoticeState>({ latestVersion: null, outcomeText: null, dismissed: false });
}

export function updateNoticeShown(state: UpdateNoticeState): boolean {
  return !state.dismissed && (state.latestVersion !== null || state.outcomeText !== null);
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

interface Run {
  /** Whether a check from the menu started or joined it: only then is "up to date" said. */
  fromMenu: boolean;
  dropped: boolean;
  done: Promise<void>;
}

export function createUpdateChecker(bridge: OrvantaBridge, notice: UpdateNoticeStore): UpdateChecker {
  // At most one check at a time: one asked for while another runs joins it and ends with it, since a
  // second feed request could only give the same answer, and many at once would tie up the Shell.
  let current: Run | null = null;

  function say(outcome: Partial<UpdateNoticeState>): void {
    notice.update((s) => {
      Object.assign(s, outcome);
      s.dismissed = false;
    });
  }

  async function run(self: Run): Promise<void> {
    const running = await bridge.invoke('get_app_version');
    if (typeof running !== 'string') return;
    const latest = feedVersionOf(await bridge.fetchUpdateFeed());
    if (latest === null || self.dropped) return;
    if (isNewerVersion(latest, running)) say({ latestVersion: latest, outcomeText: null });
    else if (self.fromMenu) say({ latestVersion: null, outcomeText: `Orvanta ${running} is up to date.` });
  }

  function check(trigger: UpdateCheckTrigger): Promise<void> {
    // Without a configured host there is no feed: nothing is asked, and only the menu's check,
    // which the user asked for, gets an answer.
    if (!bridge.updateHost) {
      if (trigger === 'menu') say({ latestVersion: null, outcomeText: UPDATE_CHECKS_OFF });
      return Promise.resolve();
    }
    if (current) {
      if (trigger === 'menu') current.fromMenu = true;
      return current.done;
    }
    const self: Run = { fromMenu: trigger === 'menu', dropped: false, done: Promise.resolve() };
    current = self;
    // Every failure on the way ends the check silently and leaves the notice as it was.
    self.done = run(self)
      .catch(() => undefined)
      .finally(() => {
        if (current === self) current = null;
      });
    return self.done;
  }

  return {
    check,
    cancel() {
      if (current) current.dropped = true;
      current = null;
    },
  };
}
