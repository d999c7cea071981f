// The real orvanta-daemon for the module's tests, with the loopback requests that stand in for what a
// user does in Orvanta's Editor (store, delete and select presets, switch on LAN access).
import { readFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { startDaemon, type RunningDaemon } from './daemon.js'

export type { RunningDaemon }

export async function freeLoopbackPort(): Promise<number> {
	const server = createServer()
	await new Promise<void>((done) => server.listen(0, '127.0.0.1', done))
	const address = server.address()
	await new Promise<void>((done) => server.close(() => done()))
	if (address === null || typeof address === 'string') throw new Error('no port')
	return address.port
}

export interface Service {
	daemon: RunningDaemon
	port: number
	lanPort: number
	stop(): Promise<void>
}

/** The service on a port of its own, its LAN listener (when switched on) bound to loopback. */
export async function startService(port?: number, lanPort?: number): Promise<Service> {
	const servicePort = port ?? (await freeLoopbackPort())
	const lan = lanPort ?? (await freeLoopbackPort())
	const daemon = await startDaemon({
		port: servicePort,
		env: { ORVANTA_COMPANION_LAN_PORT: String(lan), ORVANTA_COMPANION_LAN_BIND: '127.0.0.1' },
	})
	return { daemon, port: servicePort, lanPort: lan, stop: async () => daemon.stop() }
}

async function loopback(port: number, method: string, path: string, body?: unknown): Promise<unknown> {
	const response = await fetch(`http://127.0.0.1:${port}${path}`, {
		method,
		headers: body === undefined ? {} : { 'content-type': 'application/json' },
		body: body === undefined ? undefined : JSON.stringify(body),
	})
	const text = await response.text()
	if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`)
	return text === '' ? null : JSON.parse(text)
}

type Box = ReturnType<typeof box>

function box(id: number, enabled: boolean, source: number, size: number) {
	return { id, enabled, source, x: 0, y: 0, size, cropTop: 0, cropRight: 0, cropBottom: 0, cropLeft: 0 }
}

/** Box 1 full screen on `source`, the others off: presets that differ in their source tell apart on the switcher. */
export function fullScreenLayout(source: number): { id: number; boxes: Box[] } {
	return {
		id: 0,
		boxes: [box(0, true, source, 1000), box(1, false, 2, 400), box(2, false, 3, 400), box(3, false, 4, 400)],
	}
}

// A box's motion record until it is edited, from the vectors the whole project shares.
const DEFAULT_BOX_MOTION = JSON.parse(
	readFileSync(new URL('../../../tests/vectors/default-box-motion.json', import.meta.url), 'utf8'),
) as { masterDurationMs: number; box: Record<string, unknown> }

// Moves without duration, so that a recall is answered at once.
const INSTANT_MOTION = {
	masterDurationMs: 0,
	boxes: [0, 1, 2, 3].map((id) => {
		const live = box(id, true, id + 1, 400)
		return { entry: live, live, exit: live, ...DEFAULT_BOX_MOTION.box, durationMs: 0, easing: 'linear' }
	}),
}

export async function storePreset(service: Service, name: string, source: number): Promise<string> {
	const record = (await loopback(service.port, 'POST', '/api/v1/presets', {
		name,
		superSource: fullScreenLayout(source),
		motion: INSTANT_MOTION,
	})) as { id: string }
	return record.id
}

/** As the Editor renames: the stored record again, with its new name. */
export async function renamePreset(service: Service, id: string, name: string): Promise<void> {
	const path = `/api/v1/presets/${encodeURIComponent(id)}`
	const record = (await loopback(service.port, 'GET', path)) as Record<string, unknown>
	await loopback(service.port, 'PUT', path, { ...record, name })
}

export async function deletePreset(service: Service, id: string): Promise<void> {
	await loopback(service.port, 'DELETE', `/api/v1/presets/${encodeURIComponent(id)}`)
}

/** The library put in a new order, as a move in the Editor's preset list stores it. */
export async function arrangePresets(service: Service, ids: string[]): Promise<void> {
	await loopback(service.port, 'PUT', '/api/v1/preset-order', { presetIds: ids })
}

/** As the connection bar does: the switcher at `host`, or the simulated one for an empty text. */
export async function pointServiceAt(service: Service, host: string): Promise<void> {
	await loopback(service.port, 'POST', '/api/v1/connection', { host })
}

export async function selectInEditor(service: Service, presetId: string | null): Promise<void> {
	await loopback(service.port, 'PUT', '/api/v1/editor/selection', { presetId })
}

export async function switchOnLan(service: Service, password: string): Promise<void> {
	await loopback(service.port, 'PUT', '/api/v1/companion/lan', { enabled: true, password })
}

/** The library as the service lists it for Companion, in its own order. */
export async function listedPresets(service: Service): Promise<{ id: string; name: string }[]> {
	return (await loopback(service.port, 'GET', '/api/v1/companion/presets')) as { id: string; name: string }[]
}

/** As the Editor's "Store in Switcher" does: the preset's move into slot `index` (counted from 0). */
export async function storeMacro(service: Service, presetId: string, index: number): Promise<void> {
	await loopback(service.port, 'POST', `/api/v1/presets/${encodeURIComponent(presetId)}/macro`, { index })
}
