import { serveFolder, type StaticSite } from '../../tests/support/staticServer.mjs';

export type { StaticSite };

/** The folder the global setup built the page into. */
export function builtPageFolder(): string {
  const folder = process.env.ORVANTA_EDITOR_DIST;
  if (!folder) throw new Error('ORVANTA_EDITOR_DIST is not set: the global setup did not build the page');
  return folder;
}

/** The built page, served on a free loopback port. */
export function serveBuiltPage(): Promise<StaticSite> {
  return serveFolder(builtPageFolder());
}
