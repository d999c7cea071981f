// The service going away and coming back while the module keeps running.
import { InstanceStatus } from '@companion-module/base'
import { afterEach, expect, it } from 'vitest'
import { ModuleUnderTest } from './support/module.js'
import { startService, storePreset, type Service } from './support/service.js'

let service: Service | undefined
let module: ModuleUnderTest | undefined

afterEach(async () => {
	await module?.stop()
	await service?.stop()
})

it('reports a connection failure while the service is stopped and picks up the restarted one', async () => {
	service = await startService()
	const { port } = service
	const wide = await storePreset(service, 'Wide', 1)
	module = await ModuleUnderTest.start({ port })
	await module.waitForStatus(InstanceStatus.Ok)
	await module.press('recall_preset', { preset: wide, superSource: 0 })
	await module.until(() => expect(module!.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(true))

	await service.stop()
	service = undefined
	// The first request may still meet the closing connection; the ones after it find nothing listening.
	const refused = `Orvanta does not answer at 127.0.0.1:${port}: nothing listens there (is Orvanta running, and LAN access on?).`
	await module.until(() =>
		expect(module!.host.lastStatus).toEqual({ status: InstanceStatus.ConnectionFailure, message: refused }),
	)
	expect(module.host.variables.connection_state).toBe('connection failure')
	expect(module.isOn('connected', {})).toBe(false)
	// Nothing is known to be live without an answer.
	expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(false)
	// A press says why nothing happened.
	await module.press('recall_preset', { preset: wide, superSource: 0 })
	expect(module.host.variables.last_recall_result).toBe(module.host.lastStatus?.message)

	service = await startService(port)
	await storePreset(service, 'Close', 2)
	await module.waitForStatus(InstanceStatus.Ok)
	expect(module.isOn('connected', {})).toBe(true)
	await module.until(() => expect(module!.presetChoices().map((choice) => choice.label)).toEqual(['Close']))
})
