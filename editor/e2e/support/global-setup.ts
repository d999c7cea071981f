import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

// The browser tests look at the page as it is shipped: build it once, into a folder of its own so a
// concurrent `npm run build` for the Shell is never disturbed.
export default async function globalSetup(): Promise<() => void> {
  const editorRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
  const outDir = mkdtempSync(join(tmpdir(), 'orvanta-editor-dist-'));
  await build({ root: editorRoot, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  process.env.ORVANTA_EDITOR_DIST = outDir;
  return () => rmSync(outDir, { recursive: true, force: true });
}
