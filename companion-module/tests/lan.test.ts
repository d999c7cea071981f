// The module on another machine's terms: the service's LAN listener (bound to loopback here) with its
// password and its lock-out after repeated wrong passwords.
import { InstanceStatus } from '@companion-module/base'
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest'
import { logLines } from './support/logs.js'
import { ModuleUnderTest } from './support/module.js'
import { startService, storePreset, switchOnLan, type Service } from './support/service.js'

const PASSWORD = 'stage-left-42'

let service: Service
let module: ModuleUnderTest | undefined
let fetchSpy: MockInstance<typeof fetch>

beforeEach(async () => {
	service = await startService()
	await switchOnLan(service, PASSWORD)
	fetchSpy = vi.spyOn(globalThis, 'fetch')
})

afterEach(async () => {
	vi.restoreAllMocks()
	await module?.stop()
	module = undefined
	await service?.stop()
})

/** The requests that reached for the LAN port since the spy was set up. */
function lanRequests(): number {
	return fetchSpy.mock.calls.filter(([url]) =>
		(url instanceof Request ? url.url : url.toString()).startsWith(`http://127.0.0.1:${service.lanPort}/`),
	).length
}

async function lanGet(password: string): Promise<Response> {
	return fetch(`http://127.0.0.1:${service.lanPort}/api/v1/companion/status`, {
		headers: { authorization: `Bearer ${password}` },
	})
}

const sleep = async (ms: number): Promise<void> => new Promise((resume) => setTimeout(resume, ms))

describe('through the LAN listener', () => {
	it('recalls with the password, which it never writes to the log', async () => {
		const wide = await storePreset(service, 'Wide', 1)
		module = await ModuleUnderTest.start({ port: service.lanPort }, { password: PASSWORD })
		await module.waitForStatus(InstanceStatus.Ok)
		await module.until(() => expect(module!.presetChoices()).toEqual([{ id: wide, label: 'Wide' }]))

		await module.press('recall_preset', { preset: wide, superSource: 0 })
		expect(module.host.variables.last_recall_result).toBe('completed')
		await module.until(() => expect(module!.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(true))
		const everything = [
			...logLines,
			...module.host.statuses.map((s) => s.message),
			...Object.values(module.host.variables),
		].join('\n')
		expect(everything).not.toContain(PASSWORD)
	})

	it('reports a wrong password as an authentication failure and does not lock itself out', async () => {
		module = await ModuleUnderTest.start(
			{ port: service.lanPort, pollIntervalMs: 100 },
			{ password: 'not the password' },
		)
		await module.waitForStatus(InstanceStatus.AuthenticationFailure)
		expect(module.host.lastStatus?.message).toMatch(/LAN password/)
		expect(module.host.variables.connection_state).toBe('wrong password')
		expect(module.isOn('connected', {})).toBe(false)
		// Fifteen poll intervals: one attempt only, far from the five that lock an address out.
		await sleep(1500)
		expect(lanRequests()).toBe(1)
		expect((await lanGet(PASSWORD)).status).toBe(200)

		// The corrected password is taken up without restarting the module.
		await module.instance.configUpdated(
			{ host: '127.0.0.1', port: service.lanPort, pollIntervalMs: 100 },
			{ password: PASSWORD },
		)
		await module.waitForStatus(InstanceStatus.Ok)
	})

	it('waits out a lock-out without sending anything, recalls included', async () => {
		const wide = await storePreset(service, 'Wide', 1)
		let answer = await lanGet('wrong')
		for (let attempt = 1; attempt < 6 && answer.status !== 429; attempt++) answer = await lanGet('wrong')
		expect(answer.status).toBe(429)
		const before = lanRequests()

		module = await ModuleUnderTest.start({ port: service.lanPort, pollIntervalMs: 100 }, { password: PASSWORD })
		await module.waitForStatus(InstanceStatus.AuthenticationFailure)
		expect(module.host.lastStatus?.message).toMatch(/Try again in \d+ seconds/)
		expect(module.host.variables.connection_state).toBe('locked out')
		await sleep(1500)
		expect(lanRequests() - before).toBe(1)

		await module.press('recall_preset', { preset: wide, superSource: 0 })
		expect(module.host.variables.last_recall_result).toMatch(
			/^Too many wrong passwords: Orvanta takes requests from this address again in \d+ seconds\.$/,
		)
		expect(lanRequests() - before).toBe(1)
	})
})
