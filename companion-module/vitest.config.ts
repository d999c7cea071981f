import { defineConfig } from 'vitest/config'

export default defineConfig({
	test: {
		include: ['tests/**/*.test.ts'],
		setupFiles: ['tests/support/logs.ts'],
		// Every file starts its own service on loopback; a recall waits for the whole move.
		testTimeout: 30_000,
		hookTimeout: 40_000,
	},
})
