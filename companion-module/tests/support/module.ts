// One instance of the module, built by the framework's own InstanceBase on the recording host, with the
// control surface's gestures: pressing a button's action, asking a feedback whether it is on.
import { InstanceStatus } from '@companion-module/base'
import { expect, vi } from 'vitest'
import type { ModuleConfig, ModuleSecrets } from '../../src/config.js'
import OrvantaInstance from '../../src/main.js'
import type { OrvantaActions, OrvantaFeedbacks } from '../../src/types.js'
import { RecordingHost } from './host.js'

export class ModuleUnderTest {
	readonly host = new RecordingHost()
	readonly instance = new OrvantaInstance(this.host)

	static async start(config: Partial<ModuleConfig>, secrets: ModuleSecrets = {}): Promise<ModuleUnderTest> {
		const module = new ModuleUnderTest()
		await module.instance.init({ host: '127.0.0.1', port: 8090, pollIntervalMs: 100, ...config }, true, secrets)
		return module
	}

	async press<K extends keyof OrvantaActions>(actionId: K, options: OrvantaActions[K]['options']): Promise<void> {
		const definition = this.host.actions[actionId] as
			{ callback: (event: unknown, context: unknown) => Promise<void> } | false | undefined
		if (!definition) throw new Error(`no action ${actionId}`)
		const callback = definition.callback
		await callback(
			{ id: 'a1', controlId: 'bank:1', actionId, options, surfaceId: undefined },
			{ type: 'action', signal: new AbortController().signal, setCustomVariableValue: () => undefined },
		)
	}

	isOn<K extends keyof OrvantaFeedbacks>(feedbackId: K, options: OrvantaFeedbacks[K]['options']): boolean {
		const definition = this.host.feedbacks[feedbackId] as
			{ callback: (event: unknown, context: unknown) => boolean } | false | undefined
		if (!definition) throw new Error(`no feedback ${feedbackId}`)
		const callback = definition.callback
		return callback(
			{ type: 'boolean', id: 'f1', controlId: 'bank:1', feedbackId, options, previousOptions: null },
			{ type: 'feedback', signal: new AbortController().signal },
		)
	}

	/** The names the "Recall preset" drop-down offers, in its order. */
	presetChoices(): { id: string; label: string }[] {
		const definition = this.host.actions.recall_preset
		const option = definition ? definition.options.find((field) => field.id === 'preset') : undefined
		return option && option.type === 'dropdown' ? (option.choices as { id: string; label: string }[]) : []
	}

	async waitForStatus(status: InstanceStatus): Promise<void> {
		await vi.waitFor(() => expect(this.host.lastStatus?.status).toBe(status), { timeout: 10_000, interval: 20 })
	}

	async until(check: () => void): Promise<void> {
		await vi.waitFor(check, { timeout: 10_000, interval: 20 })
	}

	async stop(): Promise<void> {
		return this.instance.destroy()
	}
}
