// The "Run switcher macro" action against the real service on loopback: a preset's move stored in the
// simulated switcher's macro pool plays when the button is pressed, until the preset is live.
import { InstanceStatus } from '@companion-module/base'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startService, storeMacro, storePreset, switchOnLan, type Service } from './support/service.js'
import { ModuleUnderTest } from './support/module.js'

let service: Service
let module: ModuleUnderTest

beforeEach(async () => {
	service = await startService()
})

afterEach(async () => {
	await module?.stop()
	await service?.stop()
})

describe('Run switcher macro', () => {
	it('plays the macro in the slot chosen, counted from 1, until its preset is live', async () => {
		const wide = await storePreset(service, 'Wide', 7)
		await storeMacro(service, wide, 4)
		module = await ModuleUnderTest.start({ port: service.port })
		await module.waitForStatus(InstanceStatus.Ok)
		expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(false)

		await module.press('run_macro', { slot: 5 })
		expect(module.host.variables.last_macro_result).toBe('started')
		await module.until(() => expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(true))
		expect(module.host.variables.last_recall_result).toBe('')
	})

	it("says why a macro did not run, in the service's words or its own", async () => {
		await storePreset(service, 'Wide', 7)
		module = await ModuleUnderTest.start({ port: service.port })
		await module.waitForStatus(InstanceStatus.Ok)
		const cases: { slot: number; says: RegExp }[] = [
			{ slot: 4, says: /slot 4 is empty/ },
			{ slot: 0, says: /from 1 to 100/ },
			{ slot: 101, says: /from 1 to 100/ },
			{ slot: 2.5, says: /from 1 to 100/ },
		]
		for (const { slot, says } of cases) {
			await module.press('run_macro', { slot })
			expect(module.host.variables.last_macro_result, `slot ${slot}`).toMatch(says)
		}
	})

	it('runs over LAN access with the password', async () => {
		const wide = await storePreset(service, 'Wide', 6)
		await storeMacro(service, wide, 0)
		await switchOnLan(service, 'macro-secret')
		module = await ModuleUnderTest.start({ port: service.lanPort }, { password: 'macro-secret' })
		await module.waitForStatus(InstanceStatus.Ok)
		await module.press('run_macro', { slot: 1 })
		expect(module.host.variables.last_macro_result).toBe('started')
		await module.until(() => expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(true))
	})
})
