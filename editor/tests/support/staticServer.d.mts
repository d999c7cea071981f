export interface StaticSite {
  /** The folder's root, ending in a slash. */
  url: string;
  close(): Promise<void>;
}

export const CONTENT_TYPES: Readonly<Record<string, string>>;
export const ISOLATION_HEADERS: Readonly<Record<string, string>>;

export function serveFolder(root: string, options?: { isolated?: boolean }): Promise<StaticSite>;
