import { defineConfig } from '@playwright/test';
import { browserLaunchOptions } from './tests/support/browser.mjs';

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
    launchOptions: browserLaunchOptions(),
  },
});
