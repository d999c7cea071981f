import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

// Playwright never downloads a browser here: the tests drive the Chromium (or Chrome) found on PATH.
const CANDIDATES = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];

export function browserOnPath(pathVariable = process.env.PATH ?? ''): string {
  for (const dir of pathVariable.split(delimiter).filter(Boolean)) {
    for (const name of CANDIDATES) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder; keep looking
      }
    }
  }
  throw new Error(`No Chromium found on PATH (looked for ${CANDIDATES.join(', ')})`);
}

export function runningAsRoot(): boolean {
  return typeof process.getuid === 'function' && process.getuid() === 0;
}
