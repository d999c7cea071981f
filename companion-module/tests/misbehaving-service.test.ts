// What the real service never does, played by a small HTTP server on loopback: answers that are not the
// documented JSON, and answers slow enough that polls could pile up.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http'
import type { AddressInfo } from 'node:net'
import { InstanceStatus } from '@companion-module/base'
import { afterEach, expect, it } from 'vitest'
import { ModuleUnderTest } from './support/module.js'

let server: Server | undefined
let module: ModuleUnderTest | undefined

afterEach(async () => {
	await module?.stop()
	await new Promise((done) => (server ? server.close(done) : done(undefined)))
	server = undefined
})

async function serve(handler: (request: IncomingMessage, response: ServerResponse) => void): Promise<number> {
	server = createServer(handler)
	await new Promise<void>((done) => server!.listen(0, '127.0.0.1', done))
	return (server.address() as AddressInfo).port
}

function json(response: ServerResponse, body: unknown): void {
	response.writeHead(200, { 'content-type': 'application/json' })
	response.end(typeof body === 'string' ? body : JSON.stringify(body))
}

const STATUS = {
	verifiedPresetIds: ['a'],
	verifiedPresetIdsBySuperSource: { '0': ['a'], '1': [] },
	superSourceIds: [0, 1],
}

it('reports an answer that is not the documented JSON and changes nothing', async () => {
	let presets: unknown = [{ id: 'a', name: 'Wide' }]
	const port = await serve((request, response) => {
		if (request.url === '/api/v1/companion/presets') return json(response, presets)
		if (request.url === '/api/v1/companion/selection') return json(response, { presetId: 'a' })
		if (request.url === '/api/v1/companion/status') return json(response, STATUS)
		if (request.url === '/api/v1/companion/presets/a/recall') return json(response, '<html>surprise</html>')
		response.writeHead(404).end()
	})
	module = await ModuleUnderTest.start({ port })
	await module.waitForStatus(InstanceStatus.Ok)
	await module.until(() => expect(module!.host.variables.selected_preset_name).toBe('Wide'))
	expect(module.isOn('preset_live', { preset: 'a', superSource: 0 })).toBe(true)

	await module.press('recall_preset', { preset: 'a', superSource: 0 })
	expect(module.host.variables.last_recall_result).toBe(
		"Orvanta's answer to POST /api/v1/companion/presets/a/recall is not the documented JSON.",
	)

	for (const odd of [{ presets: [] }, [{ id: 7, name: 'Seven' }], 'not json at all']) {
		presets = odd
		await module.waitForStatus(InstanceStatus.UnknownError)
		expect(module.host.lastStatus?.message).toBe(
			"Orvanta's answer to GET /api/v1/companion/presets is not the documented JSON.",
		)
		expect(module.host.variables.preset_count).toBe(1)
		expect(module.host.variables.selected_preset_name).toBe('Wide')
		expect(module.isOn('preset_live', { preset: 'a', superSource: 0 })).toBe(true)
		presets = [{ id: 'a', name: 'Wide' }]
		await module.waitForStatus(InstanceStatus.Ok)
	}
})

it('never polls again before the previous poll has been answered', async () => {
	let inFlight = 0
	let most = 0
	let answered = 0
	const port = await serve((request, response) => {
		inFlight++
		most = Math.max(most, inFlight)
		setTimeout(() => {
			inFlight--
			answered++
			if (request.url === '/api/v1/companion/presets') return json(response, [])
			if (request.url === '/api/v1/companion/selection') return json(response, { presetId: null })
			json(response, STATUS)
		}, 150)
	})
	module = await ModuleUnderTest.start({ port, pollIntervalMs: 100 })
	await module.until(() => expect(answered).toBeGreaterThanOrEqual(9))
	expect(most).toBe(1)
})
