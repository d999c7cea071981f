import { expect, type APIRequestContext, type Page } from '@playwright/test';
import { SERVICE } from './presets-helpers';

/** What the stand-in Shell holds and records; tests change it through `shell(page, …)`. */
export interface StandInShell {
  calls: { command: string; args: unknown }[];
  /** What the next save and open dialogs answer (null: cancelled). */
  savePick: string | null;
  openPick: string | null;
  /** When set, the save dialog stays open until the test calls `__shell.finishSave()`. */
  holdSave: boolean;
  /** Files the Shell can read: picked ones through readTextFile, recent ones by command. */
  files: Record<string, string>;
  /** Texts readTextFile refuses with instead of reading, by path. */
  unreadable: Record<string, string>;
  recent: string[];
  /** Shows written by save_show_file, by path. */
  saved: Record<string, string>;
  /** Commands that fail, with the Shell's text. */
  refuse: Record<string, string>;
  /** What the page last told the window's title (not recorded among the calls). */
  title: { name: string; unsaved: boolean } | null;
}

export type ShellSetup = Partial<Omit<StandInShell, 'calls' | 'saved' | 'title'>>;

/**
 * Stands in for the Shell's bridge, installed before the page's scripts: its dialogs answer what
 * the test set, its commands record what they were asked, and `__fire` sends its events. The service
 * behind the page stays the real one: `check_daemon` always lets requests through.
 */
export async function installStandInShell(page: Page, setup: ShellSetup = {}): Promise<void> {
  await page.addInitScript((initial) => {
    const handlers = new Map<string, ((payload: unknown) => void)[]>();
    let releaseSave: (() => void) | null = null;
    const shell = {
      calls: [] as { command: string; args: unknown }[],
      savePick: '/shows/Gala.orvanta' as string | null,
      openPick: null as string | null,
      holdSave: false,
      files: {} as Record<string, string>,
      unreadable: {} as Record<string, string>,
      recent: [] as string[],
      saved: {} as Record<string, string>,
      refuse: {} as Record<string, string>,
      title: null as { name: string; unsaved: boolean } | null,
      ...initial,
      finishSave: () => releaseSave?.(),
    };
    const record = (command: string, args: unknown) => {
      if (command !== 'check_daemon' && command !== 'set_show_title') shell.calls.push({ command, args });
    };
    const answer = (command: string, args: Record<string, unknown>): unknown => {
      if (command in shell.refuse) throw shell.refuse[command];
      const path = typeof args.path === 'string' ? args.path : '';
      switch (command) {
        case 'check_daemon':
        case 'approve_close':
        case 'approve_quit':
          return null;
        case 'set_show_title':
          shell.title = { name: String(args.name), unsaved: Boolean(args.unsaved) };
          return null;
        case 'get_app_version':
          return '1.0.11';
        case 'get_most_recent_file':
          return shell.recent.find((entry) => entry in shell.files) ?? null;
        case 'read_recent_show_file':
          if (!shell.recent.includes(path)) throw 'The show is not in the recent files list';
          if (!(path in shell.files)) throw 'Could not read recent show: No such file or directory (os error 2)';
          return shell.files[path];
        case 'save_show_file':
          shell.saved[path] = String(args.contents);
          shell.files[path] = String(args.contents);
          return null;
        case 'record_recent_file':
          shell.recent = [path, ...shell.recent.filter((entry) => entry !== path)].slice(0, 10);
          return null;
        default:
          throw `unknown command ${command}`;
      }
    };
    const w = window as unknown as Record<string, unknown>;
    w.__shell = shell;
    w.__fire = (name: string, payload: unknown) => handlers.get(name)?.forEach((handler) => handler(payload));
    w.__ORVANTA__ = {
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        record(command, args);
        return answer(command, args);
      },
      listen: async (name: string, handler: (payload: unknown) => void) => {
        handlers.set(name, [...(handlers.get(name) ?? []), handler]);
        return () =>
          handlers.set(
            name,
            (handlers.get(name) ?? []).filter((h) => h !== handler),
          );
      },
      dialog: {
        open: async (options: unknown) => {
          record('dialog.open', options);
          return shell.openPick;
        },
        save: async (options: unknown) => {
          record('dialog.save', options);
          if (shell.holdSave) await new Promise<void>((resolve) => (releaseSave = resolve));
          return shell.savePick;
        },
      },
      readTextFile: async (path: string) => {
        record('readTextFile', { path });
        if (path in shell.unreadable) throw shell.unreadable[path];
        if (!(path in shell.files)) throw `Could not read ${path}`;
        return shell.files[path];
      },
      fetchUpdateFeed: async () => ({ status: 404, body: '' }),
      openUpdatePage: async () => undefined,
      updateHost: 'updates.invalid',
    };
  }, setup);
}

export async function fire(page: Page, event: string, payload: unknown = null): Promise<void> {
  await page.evaluate(([name, value]) => (window as unknown as { __fire: (n: string, p: unknown) => void }).__fire(name as string, value), [
    event,
    payload,
  ] as const);
}

export function readShell(page: Page): Promise<StandInShell> {
  return page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as { __shell: unknown }).__shell)));
}

export async function changeShell(page: Page, change: ShellSetup): Promise<void> {
  await page.evaluate((values) => Object.assign((window as unknown as { __shell: object }).__shell, values), change);
}

/** The commands asked of the Shell so far, in order. */
export async function commandsAsked(page: Page): Promise<string[]> {
  return (await readShell(page)).calls.map((call) => call.command);
}

export function closePrompt(page: Page) {
  return page.getByRole('dialog', { name: 'Save changes to this show?' });
}

export function promptButton(page: Page, name: 'Save' | "Don't Save" | 'Cancel') {
  return closePrompt(page).getByRole('button', { name, exact: true });
}

export async function seedSettings(request: APIRequestContext, settings: Record<string, unknown>): Promise<void> {
  const answer = await request.put(`${SERVICE}/settings`, { data: settings });
  expect(answer.status(), await answer.text()).toBe(200);
}

export async function serviceHolds(request: APIRequestContext) {
  const presets = await (await request.get(`${SERVICE}/presets`)).json();
  const settings = await (await request.get(`${SERVICE}/settings`)).json();
  return { presets, settings };
}

/** Every full record the service holds, in its order. */
export async function serviceRecords(request: APIRequestContext): Promise<unknown[]> {
  const list = (await (await request.get(`${SERVICE}/presets`)).json()) as { id: string }[];
  return Promise.all(list.map(async (entry) => (await request.get(`${SERVICE}/presets/${encodeURIComponent(entry.id)}`)).json()));
}

export function showText(settings: Record<string, unknown>, presets: unknown[]): string {
  return JSON.stringify({ schemaVersion: 1, settings, presets }, null, 2);
}
