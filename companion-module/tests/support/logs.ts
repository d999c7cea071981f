// The framework's log sink, caught: the module's lines are kept for the tests instead of being printed.
import { beforeEach } from 'vitest'

export const logLines: string[] = []

;(globalThis as { COMPANION_LOGGER?: unknown }).COMPANION_LOGGER = (
	source: string | undefined,
	level: string,
	message: string,
) => {
	logLines.push(`${level}${source ? ` [${source}]` : ''} ${message}`)
}

beforeEach(() => {
	logLines.length = 0
})
