// Settings that cannot reach any service are bad configuration before a single request is sent.
import { InstanceStatus } from '@companion-module/base'
import { afterEach, expect, it, vi } from 'vitest'
import { checkSettings } from '../src/config.js'
import { ModuleUnderTest } from './support/module.js'

let module: ModuleUnderTest | undefined

afterEach(async () => {
	vi.restoreAllMocks()
	await module?.stop()
	module = undefined
})

it.each([
	{
		case: 'an empty address',
		config: { host: '  ' },
		secrets: {},
		message: 'Enter the address of the machine that runs Orvanta.',
	},
	{
		case: 'a port out of range',
		config: { port: 70000 },
		secrets: {},
		message: 'The port must be a whole number from 1 to 65535.',
	},
	{
		case: 'an address with a path',
		config: { host: 'orvanta.local/api' },
		secrets: {},
		message: '"orvanta.local/api" is not an address: enter a host name or an IP address.',
	},
	{
		case: 'a password no header can carry',
		config: {},
		secrets: { password: 'pässwörd' },
		message: 'The LAN password has characters Orvanta never accepts: use printable ASCII characters.',
	},
])('reports $case as bad configuration and sends nothing', async ({ config, secrets, message }) => {
	const fetchSpy = vi.spyOn(globalThis, 'fetch')
	module = await ModuleUnderTest.start(config, secrets)
	expect(module.host.lastStatus).toEqual({ status: InstanceStatus.BadConfig, message })
	expect(module.host.variables.connection_state).toBe('bad configuration')
	await module.press('recall_next', { superSource: 0 })
	await module.press('recall_preset', { preset: 'a', superSource: 0 })
	expect(module.host.variables.last_recall_result).toBe(message)
	expect(fetchSpy).not.toHaveBeenCalled()
})

it.each([
	{ config: { host: '127.0.0.1', port: 8090, pollIntervalMs: 500 }, baseUrl: 'http://127.0.0.1:8090', poll: 500 },
	{
		config: { host: 'studio-mac.local', port: 8092, pollIntervalMs: 20 },
		baseUrl: 'http://studio-mac.local:8092',
		poll: 100,
	},
	{ config: { host: '::1', port: 8092, pollIntervalMs: 250.4 }, baseUrl: 'http://[::1]:8092', poll: 250 },
	{ config: {}, baseUrl: 'http://127.0.0.1:8090', poll: 500 },
])('reaches $baseUrl polling every $poll ms', ({ config, baseUrl, poll }) => {
	const check = checkSettings(config, {})
	expect(check).toMatchObject({ ok: true, settings: { baseUrl, pollIntervalMs: poll, password: undefined } })
})
