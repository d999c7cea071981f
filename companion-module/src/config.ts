import type { SomeCompanionConfigField } from '@companion-module/base'

export type ModuleConfig = {
	host: string
	port: number
	pollIntervalMs: number
}

// Companion keeps secret fields apart from the rest of the configuration and never shows them back.
export type ModuleSecrets = {
	password?: string
}

export const DEFAULT_HOST = '127.0.0.1'
export const DEFAULT_PORT = 8090
export const DEFAULT_POLL_INTERVAL_MS = 500
export const MIN_POLL_INTERVAL_MS = 100

export function configFields(): SomeCompanionConfigField[] {
	return [
		{
			type: 'static-text',
			id: 'info',
			label: 'Orvanta',
			width: 12,
			value:
				'On the machine that runs Orvanta, keep 127.0.0.1 and port 8090 and leave the password empty. ' +
				"From another machine, switch on Companion LAN access in Orvanta's Preferences and enter that machine's address, " +
				'the LAN port and the LAN password.',
		},
		{
			type: 'textinput',
			id: 'host',
			label: 'Address of the Orvanta machine',
			width: 8,
			default: DEFAULT_HOST,
			minLength: 1,
		},
		{ type: 'number', id: 'port', label: 'Port', width: 4, default: DEFAULT_PORT, min: 1, max: 65535, asInteger: true },
		{ type: 'secret-text', id: 'password', label: 'LAN password (only for LAN access)', width: 8 },
		{
			type: 'number',
			id: 'pollIntervalMs',
			label: 'Poll interval (ms)',
			width: 4,
			default: DEFAULT_POLL_INTERVAL_MS,
			min: MIN_POLL_INTERVAL_MS,
			max: 60_000,
			asInteger: true,
		},
	]
}

/** Where and how the module reaches Orvanta, once the configuration has been checked. */
export interface ConnectionSettings {
	baseUrl: string
	/** host:port, for messages */
	address: string
	password: string | undefined
	pollIntervalMs: number
}

export type SettingsCheck = { ok: true; settings: ConnectionSettings } | { ok: false; message: string }

const PRINTABLE_ASCII = /^[\x20-\x7e]*$/

export function checkSettings(
	config: Partial<ModuleConfig> | undefined,
	secrets: ModuleSecrets | undefined,
): SettingsCheck {
	const host = typeof config?.host === 'string' ? config.host.trim() : DEFAULT_HOST
	if (host === '') return { ok: false, message: 'Enter the address of the machine that runs Orvanta.' }
	const port = config?.port ?? DEFAULT_PORT
	if (!Number.isInteger(port) || port < 1 || port > 65535) {
		return { ok: false, message: 'The port must be a whole number from 1 to 65535.' }
	}
	// An IPv6 literal needs its brackets inside a URL.
	const urlHost = host.includes(':') && !host.startsWith('[') ? `[${host}]` : host
	let baseUrl: string
	try {
		const url = new URL(`http://${urlHost}:${port}`)
		if (url.pathname !== '/' || url.search !== '' || url.username !== '') throw new Error('not a plain host')
		baseUrl = url.origin
	} catch {
		return { ok: false, message: `"${host}" is not an address: enter a host name or an IP address.` }
	}
	const password = secrets?.password ?? ''
	// The password travels in an HTTP header, which carries plain ASCII only; Orvanta accepts no other.
	if (!PRINTABLE_ASCII.test(password)) {
		return {
			ok: false,
			message: 'The LAN password has characters Orvanta never accepts: use printable ASCII characters.',
		}
	}
	const interval = config?.pollIntervalMs
	const pollIntervalMs =
		typeof interval === 'number' && Number.isFinite(interval)
			? Math.max(MIN_POLL_INTERVAL_MS, Math.round(interval))
			: DEFAULT_POLL_INTERVAL_MS
	return {
		ok: true,
		settings: {
			baseUrl,
			address: `${urlHost}:${port}`,
			password: password === '' ? undefined : password,
			pollIntervalMs,
		},
	}
}
