import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

// The browser tests look at the page as it is shipped: build it once, into a folder of its own so a
// concurrent `npm run build` for the Shell is never disturbed. The service client is also bundled on
// its own as a plain script, so tests can drive it inside the real browser.
export default async function globalSetup(): Promise<() => void> {
  const editorRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
  const outDir = mkdtempSync(join(tmpdir(), 'orvanta-editor-dist-'));
  const clientDir = mkdtempSync(join(tmpdir(), 'orvanta-editor-client-'));
  await build({ root: editorRoot, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  await build({
    root: editorRoot,
    logLevel: 'warn',
    configFile: false,
    build: {
      outDir: clientDir,
      emptyOutDir: true,
      target: 'chrome102',
      minify: false,
      lib: { entry: join(editorRoot, 'src', 'client', 'index.ts'), formats: ['iife'], name: 'OrvantaClient', fileName: () => 'client.js' },
    },
  });
  process.env.ORVANTA_EDITOR_DIST = outDir;
  process.env.ORVANTA_EDITOR_CLIENT_SCRIPT = join(clientDir, 'client.js');
  return () => {
    rmSync(outDir, { recursive: true, force: true });
    rmSync(clientDir, { recursive: true, force: true });
  };
}
