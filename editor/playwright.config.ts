import { defineConfig } from '@playwright/test';
import { browserOnPath, runningAsRoot } from './e2e/support/browser';

export default defineConfig({
  testDir: 'e2e',
  testMatch: '**/*.test.ts',
  globalSetup: './e2e/support/global-setup.ts',
  // Tests that use the Editor's client need the service on its fixed port 8090: one at a time.
  workers: 1,
  fullyParallel: false,
  timeout: 60_000,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    // Chromium's sandbox cannot start as root; Playwright adds --no-sandbox when this is off.
    launchOptions: { executablePath: browserOnPath(), chromiumSandbox: !runningAsRoot() },
  },
});
