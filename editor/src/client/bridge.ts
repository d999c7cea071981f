// The Shell injects `window.__ORVANTA__` before any page script runs; the Editor is inside the Shell
// exactly when it exists. Outside (dev server, a plain browser) every Shell-only step is skipped.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OrvantaBridge {
  /** Rejects with the Shell's error text (a string). */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Resolves to the function that stops listening. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  dialog: {
    open(options: { filters: DialogFilter[] }): Promise<string | null>;
    save(options: { defaultPath: string; filters: DialogFilter[] }): Promise<string | null>;
  };
  /** Only paths picked in a dialog during this run. */
  readTextFile(path: string): Promise<string>;
  /** Only the configured feed address. */
  fetchUpdateFeed(): Promise<{ status: number; body: string }>;
  /** Only the configured download page. */
  openUpdatePage(): Promise<void>;
  /** The configured update host, for display and tests. */
  updateHost: string;
}

declare global {
  interface Window {
    __ORVANTA__?: OrvantaBridge;
  }
}

/** Where the bridge is looked up; the page's global object by default, a plain object in tests. */
export interface BridgeHost {
  __ORVANTA__?: OrvantaBridge;
}

function defaultHost(): BridgeHost {
  return globalThis as BridgeHost;
}

export function shellBridge(host: BridgeHost = defaultHost()): OrvantaBridge | undefined {
  return host.__ORVANTA__ ?? undefined;
}

export function isInsideShell(host: BridgeHost = defaultHost()): boolean {
  return shellBridge(host) !== undefined;
}

/** The Shell's warning that came with a save that is done, if any. */
function saveWarningOf(answer: unknown): string | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { warning } = answer as { warning?: unknown };
  return typeof warning === 'string' && warning !== '' ? warning : null;
}

/**
 * Writes text atomically to a path the user picked in a save dialog during this run (or a show read
 * from the recent list); the Shell refuses any other path. A written file may come with a warning
 * (the system could not confirm it is on the disk), which the user should read.
 */
export async function writePickedFile(bridge: OrvantaBridge, path: string, text: string): Promise<string | null> {
  return saveWarningOf(await bridge.invoke('save_show_file', { path, contents: text }));
}

/** The Shell rejects with a plain text; anything else is turned into text so callers always get one. */
export function bridgeErrorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
