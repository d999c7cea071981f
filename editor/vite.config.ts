/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { firstFrame, stageFontWarmUp } from './scripts/firstFramePlugin.ts';
import { asciiScripts } from './scripts/asciiScripts.ts';

// The Shell serves the built page from orvanta://app/ out of compiled-in resources, so every URL in
// it must be relative and every file name must be known in advance (no content hashes).
export default defineConfig({
  base: './',
  plugins: [react(), stageFontWarmUp(), firstFrame(), asciiScripts()],
  build: {
    // Qt WebEngine 6.4 on Debian 12 is Chromium 102.
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  preview: { host: '127.0.0.1' },
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
    // The client tests run the real service on its fixed port, so test files must not overlap.
    fileParallelism: false,
  },
});
