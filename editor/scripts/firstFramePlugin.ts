import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import react from '@vitejs/plugin-react';
import { build, type Plugin } from 'vite';
import { labelFonts } from '../src/layout/stage/style.ts';
import { withFirstFrame, withFontWarmUp, withStylesInline, type FirstFrameParts } from './firstFrameHtml.ts';

/**
 * Renders the page's start state when the page is built and writes it, with the page's styles, into
 * the built index.html, so the window shows its frame, stage included, as soon as the document is
 * parsed, instead of after the whole script has loaded, compiled and rendered once.
 */
export function firstFrame(): Plugin {
  const entry = 'src/firstFrame.tsx';
  let root = '';
  return {
    name: 'orvanta-first-frame',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    transformIndexHtml: {
      order: 'post',
      async handler(page, context) {
        // Other pages built with this configuration (the benchmarks' bare page) have no frame of their own.
        if (!existsSync(join(root, entry))) return page;
        let built = withFirstFrame(page, await renderedFirstFrame(root, entry));
        const bundle = context.bundle ?? {};
        for (const [name, file] of Object.entries(bundle)) {
          if (file.type !== 'asset' || !file.fileName.endsWith('.css')) continue;
          built = withStylesInline(built, `./${file.fileName}`, String(file.source));
          // Nothing asks for the sheet once it is in the page, so it is neither written nor compiled
          // into the Shell.
          delete bundle[name];
        }
        return built;
      },
    },
  };
}

/**
 * Writes the stage labels' fonts, as the stage's style names them, into the page's warm-up script;
 * in the dev server's page too, which has no first frame.
 */
export function stageFontWarmUp(): Plugin {
  return {
    name: 'orvanta-stage-font-warm-up',
    transformIndexHtml: { order: 'pre', handler: (page) => withFontWarmUp(page, labelFonts()) },
  };
}

/**
 * Builds src/firstFrame.tsx for Node and runs it. The build goes beside the packages it imports, in a
 * folder of its own, as the page may be built by several builds at once.
 */
async function renderedFirstFrame(root: string, entry: string): Promise<FirstFrameParts> {
  const outDir = mkdtempSync(join(root, 'node_modules', '.first-frame-'));
  try {
    return await renderIn(root, entry, outDir);
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

async function renderIn(root: string, entry: string, outDir: string): Promise<FirstFrameParts> {
  await build({
    configFile: false,
    root,
    logLevel: 'warn',
    plugins: [react()],
    build: {
      ssr: entry,
      outDir,
      emptyOutDir: true,
      rolldownOptions: { output: { entryFileNames: 'first-frame.mjs' } },
    },
  });
  const made = (await import(pathToFileURL(join(outDir, 'first-frame.mjs')).href)) as { renderFirstFrame(): FirstFrameParts };
  return made.renderFirstFrame();
}
