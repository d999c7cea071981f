// Recalls through the module's actions against the real service on loopback, and the feedbacks,
// variables and buttons that follow what the simulated switcher shows.
import { InstanceStatus } from '@companion-module/base'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import {
	arrangePresets,
	deletePreset,
	listedPresets,
	pointServiceAt,
	renamePreset,
	selectInEditor,
	startService,
	storePreset,
	type Service,
} from './support/service.js'
import { ModuleUnderTest } from './support/module.js'
import { presetNameVariable } from '../src/variables.js'

let service: Service
let module: ModuleUnderTest

beforeEach(async () => {
	service = await startService()
})

afterEach(async () => {
	await module?.stop()
	await service?.stop()
})

async function connectedModule(): Promise<ModuleUnderTest> {
	module = await ModuleUnderTest.start({ port: service.port })
	await module.waitForStatus(InstanceStatus.Ok)
	return module
}

describe('on the same machine', () => {
	it('recalls a preset chosen by name, and lights it while it is live', async () => {
		const wide = await storePreset(service, 'Wide', 1)
		const close = await storePreset(service, 'Close', 2)
		await connectedModule()
		await module.until(() =>
			expect(
				module
					.presetChoices()
					.map((choice) => choice.label)
					.sort(),
			).toEqual(['Close', 'Wide']),
		)
		expect(module.host.variables.preset_count).toBe(2)
		expect(module.host.variables.connection_state).toBe('connected')
		expect(module.isOn('connected', {})).toBe(true)

		await module.press('recall_preset', { preset: wide, superSource: 0 })
		expect(module.host.variables.last_recall_result).toBe('completed')
		await module.until(() => expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(true))
		expect(module.isOn('preset_live', { preset: close, superSource: 0 })).toBe(false)
		// Live on SuperSource 1 says nothing about SuperSource 2.
		expect(module.isOn('preset_live', { preset: wide, superSource: 1 })).toBe(false)
		expect(module.host.feedbackChecks.flat()).toContain('preset_live')

		const checksBefore = module.host.feedbackChecks.length
		await module.press('recall_preset', { preset: close, superSource: 0 })
		await module.until(() => expect(module.isOn('preset_live', { preset: close, superSource: 0 })).toBe(true))
		expect(module.isOn('preset_live', { preset: wide, superSource: 0 })).toBe(false)
		expect(module.host.feedbackChecks.slice(checksBefore).flat()).toContain('preset_live')
	})

	it('offers one button per stored preset that recalls it and is lit while it is live', async () => {
		const wide = await storePreset(service, 'Wide', 1)
		await connectedModule()
		await module.until(() => expect(module.host.presets[`preset_${wide}`]).toBeDefined())
		// The text names the preset through its variable, from the connection's label.
		const variable = presetNameVariable(wide)
		expect(module.host.presets[`preset_${wide}`]).toMatchObject({
			type: 'simple',
			name: 'Wide',
			style: { text: `$(orvanta:${variable})` },
			steps: [{ down: [{ actionId: 'recall_preset', options: { preset: wide, superSource: 0 } }] }],
			feedbacks: [{ feedbackId: 'preset_live', options: { preset: wide, superSource: 0 } }],
		})
		const section = module.host.presetStructure.find((entry) => entry.id === 'presets')
		expect(section?.definitions).toEqual([`preset_${wide}`])
		expect(module.host.variableDefinitions).toHaveProperty(variable)
		expect(module.host.variables[variable]).toBe('Wide')

		// A rename in Orvanta reaches the placed button through the same variable.
		await renamePreset(service, wide, 'Wide shot')
		await module.until(() => expect(module.host.variables[variable]).toBe('Wide shot'))
		expect(presetNameVariable(wide)).toBe(variable)
	})

	it('names each preset variable from the id alone, one variable per id', () => {
		expect(presetNameVariable('abc123')).toBe('preset_name_abc123')
		expect(presetNameVariable('3f0c-1a')).toBe('preset_name_3f0c_2d1a')
		expect(presetNameVariable('a_b')).toBe('preset_name_a_5fb')
		expect(presetNameVariable('a.b')).not.toBe(presetNameVariable('a-b'))
		expect(presetNameVariable('é')).toBe('preset_name__c3_a9')
	})

	it('shows the switcher on the surface: a variable, a feedback and a warning while it is not connected', async () => {
		await connectedModule()
		await module.until(() => expect(module.host.variables.switcher_state).toBe('connected'))
		expect(module.isOn('switcher_connected', {})).toBe(true)

		// An address where no switcher answers: the service keeps trying, the surface says so.
		await pointServiceAt(service, '127.0.0.1')
		await module.until(() => expect(module.host.lastStatus?.status).toBe(InstanceStatus.UnknownWarning))
		expect(module.host.lastStatus?.message).toMatch(/^Orvanta answers, but its switcher is (connecting|disconnected)/)
		expect(['connecting', 'disconnected']).toContain(module.host.variables.switcher_state)
		expect(module.isOn('switcher_connected', {})).toBe(false)
		expect(module.isOn('connected', {})).toBe(true)
		expect(module.host.feedbackChecks.flat()).toContain('switcher_connected')

		// Back to the simulated switcher.
		await pointServiceAt(service, '')
		await module.waitForStatus(InstanceStatus.Ok)
		await module.until(() => expect(module.host.variables.switcher_state).toBe('connected'))
		expect(module.isOn('switcher_connected', {})).toBe(true)
	})

	it('steps through the library in its order and wraps at both ends', async () => {
		for (const [name, source] of [
			['One', 1],
			['Two', 2],
			['Three', 3],
		] as const)
			await storePreset(service, name, source)
		const order = (await listedPresets(service)).map((preset) => preset.id)
		await connectedModule()
		await module.until(() => expect(module.presetChoices().map((choice) => choice.id)).toEqual(order))

		const step = async (action: 'recall_next' | 'recall_previous', expected: string): Promise<void> => {
			await module.press(action, { superSource: 0 })
			expect(module.host.variables.last_recall_result).toBe('completed')
			await module.until(() =>
				expect(order.filter((id) => module.isOn('preset_live', { preset: id, superSource: 0 }))).toEqual([expected]),
			)
		}
		// From nothing recalled, next starts at the first preset.
		await step('recall_next', order[0])
		await step('recall_next', order[1])
		await step('recall_next', order[2])
		await step('recall_next', order[0])
		await step('recall_previous', order[2])
		await step('recall_previous', order[1])
	})

	it('steps in the order arranged in the Editor, taken up while connected', async () => {
		const one = await storePreset(service, 'One', 1)
		const two = await storePreset(service, 'Two', 2)
		const three = await storePreset(service, 'Three', 3)
		await connectedModule()
		// Stored newest first; the Editor then arranges them as the running order.
		await module.until(() => expect(module.presetChoices().map((choice) => choice.id)).toEqual([three, two, one]))
		await arrangePresets(service, [one, three, two])
		await module.until(() => expect(module.presetChoices().map((choice) => choice.id)).toEqual([one, three, two]))

		const live = () => [one, two, three].filter((id) => module.isOn('preset_live', { preset: id, superSource: 0 }))
		for (const expected of [one, three, two, one]) {
			await module.press('recall_next', { superSource: 0 })
			expect(module.host.variables.last_recall_result).toBe('completed')
			await module.until(() => expect(live()).toEqual([expected]))
		}
		await module.press('recall_previous', { superSource: 0 })
		await module.until(() => expect(live()).toEqual([two]))
	})

	it("follows the Editor's selection and recalls it", async () => {
		const wide = await storePreset(service, 'Wide', 1)
		const close = await storePreset(service, 'Close', 2)
		await connectedModule()
		await module.press('recall_selected', { superSource: 0 })
		expect(module.host.variables.last_recall_result).toBe("No preset is selected in Orvanta's Editor.")

		await selectInEditor(service, close)
		await module.until(() => expect(module.host.variables.selected_preset_name).toBe('Close'))
		expect(module.host.variables.selected_preset_id).toBe(close)
		expect(module.isOn('preset_selected', { preset: close })).toBe(true)
		expect(module.isOn('preset_selected', { preset: wide })).toBe(false)

		await module.press('recall_selected', { superSource: 0 })
		expect(module.host.variables.last_recall_result).toBe('completed')
		await module.until(() => expect(module.isOn('preset_live', { preset: close, superSource: 0 })).toBe(true))

		await selectInEditor(service, null)
		await module.until(() => expect(module.host.variables.selected_preset_id).toBe(''))
		expect(module.isOn('preset_selected', { preset: close })).toBe(false)
	})

	it("answers a preset that has gone with the service's refusal and drops it from the lists", async () => {
		const wide = await storePreset(service, 'Wide', 1)
		const close = await storePreset(service, 'Close', 2)
		await connectedModule()
		await module.until(() => expect(module.host.variables.preset_count).toBe(2))

		await deletePreset(service, wide)
		// The button still names the old id until the list is refreshed; the service answers 404 for it.
		await module.press('recall_preset', { preset: wide, superSource: 0 })
		expect(module.host.variables.last_recall_result).toBe(`There is no preset with the id ${wide}.`)
		await module.until(() => expect(module.host.variables.preset_count).toBe(1))
		expect(module.presetChoices()).toEqual([{ id: close, label: 'Close' }])
		expect(module.host.presets[`preset_${wide}`]).toBeUndefined()
		// Still connected: a refused recall is not a connection problem.
		expect(module.host.lastStatus?.status).toBe(InstanceStatus.Ok)
	})

	it.each([
		{ case: 'no preset chosen', options: { preset: '', superSource: 0 }, result: 'Choose a preset to recall.' },
		{
			case: 'an engine that is no engine',
			options: { preset: 'x', superSource: 7 },
			result: 'Choose SuperSource 1 or 2.',
		},
	])('refuses $case without asking the service', async ({ options, result }) => {
		await connectedModule()
		await module.press('recall_preset', options)
		expect(module.host.variables.last_recall_result).toBe(result)
	})

	it("shows the service's sentence for an engine the switcher does not have", async () => {
		const wide = await storePreset(service, 'Wide', 1)
		await connectedModule()
		// The simulated switcher has one SuperSource unless told otherwise.
		await module.press('recall_preset', { preset: wide, superSource: 1 })
		expect(module.host.variables.last_recall_result).toMatch(/^SuperSource 2 is not available on this switcher/)
	})
})
