// The browser the Editor's browser tests and benchmarks drive. Playwright never downloads one here:
// they use the Chromium (or Chrome) found on PATH.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export const BROWSER_NAMES = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];

/** The first executable of BROWSER_NAMES in the folders of `pathVariable`, folder by folder. */
export function browserOnPath(pathVariable = process.env.PATH ?? '') {
  for (const dir of pathVariable.split(delimiter).filter(Boolean)) {
    for (const name of BROWSER_NAMES) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder; keep looking
      }
    }
  }
  throw new Error(`No Chromium found on PATH (looked for ${BROWSER_NAMES.join(', ')})`);
}

export function runningAsRoot() {
  return typeof process.getuid === 'function' && process.getuid() === 0;
}

/**
 * Playwright's launch options for that browser. Chromium's sandbox cannot start as root; with it
 * off, Playwright passes --no-sandbox.
 */
export function browserLaunchOptions(pathVariable) {
  return { executablePath: browserOnPath(pathVariable), chromiumSandbox: !runningAsRoot() };
}
