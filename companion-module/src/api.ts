// Orvanta's Companion endpoints over HTTP. Every answer becomes a value or a failure that carries the
// sentence to show; nothing here throws.
import {
	errorSentence,
	parseLiveStatus,
	parseMacroRun,
	parsePresetList,
	parseRecallOutcome,
	parseSelection,
	type LiveStatus,
	type MacroRun,
	type PresetSummary,
	type RecallOutcome,
} from './answers.js'
import type { ConnectionSettings } from './config.js'

export type ApiFailure =
	/** No answer at all: nothing listens, the host is unknown, or the answer took too long. */
	| { kind: 'unreachable'; message: string }
	/** 401: the LAN password is missing or wrong. */
	| { kind: 'password'; message: string }
	/** 429: this address is refused for a while after too many wrong passwords. */
	| { kind: 'locked-out'; message: string; retryAfterMs: number }
	/** Any other refusal, with the service's own sentence. */
	| { kind: 'refused'; status: number; message: string }
	/** An answer that is not the documented JSON. */
	| { kind: 'malformed'; message: string }

export type ApiResult<T> = { ok: true; value: T } | { ok: false; failure: ApiFailure }

const POLL_TIMEOUT_MS = 5000
// A recall is answered when the move has ended, which takes as long as the preset's motion: up to an
// hour's delay and an hour's move. Only a service that stopped answering altogether runs into this.
const RECALL_TIMEOUT_MS = 2 * 3_600_000 + 60_000
// What the service documents for a lock-out, for an answer that forgets its Retry-After.
const DEFAULT_LOCK_OUT_MS = 60_000

export class OrvantaApi {
	/** `stopped` aborts whatever is under way when the module lets this connection go. */
	constructor(
		private readonly settings: ConnectionSettings,
		private readonly stopped: AbortSignal,
	) {}

	async presets(): Promise<ApiResult<PresetSummary[]>> {
		return this.request('GET', '/api/v1/companion/presets', undefined, POLL_TIMEOUT_MS, parsePresetList)
	}

	async selection(): Promise<ApiResult<string | null>> {
		return this.request('GET', '/api/v1/companion/selection', undefined, POLL_TIMEOUT_MS, parseSelection)
	}

	async liveStatus(): Promise<ApiResult<LiveStatus>> {
		return this.request('GET', '/api/v1/companion/status', undefined, POLL_TIMEOUT_MS, parseLiveStatus)
	}

	async recall(presetId: string, superSourceId: number): Promise<ApiResult<RecallOutcome>> {
		const path = `/api/v1/companion/presets/${encodeURIComponent(presetId)}/recall`
		return this.request('POST', path, { superSourceId }, RECALL_TIMEOUT_MS, parseRecallOutcome)
	}

	/** `index` counts from 0; the answer comes as soon as the switcher has started the macro. */
	async runMacro(index: number): Promise<ApiResult<MacroRun>> {
		return this.request('POST', `/api/v1/companion/macros/${index}/run`, {}, POLL_TIMEOUT_MS, parseMacroRun)
	}

	private async request<T>(
		method: 'GET' | 'POST',
		path: string,
		body: unknown,
		timeoutMs: number,
		parse: (json: unknown) => T | undefined,
	): Promise<ApiResult<T>> {
		const headers: Record<string, string> = { accept: 'application/json' }
		if (this.settings.password !== undefined) headers.authorization = `Bearer ${this.settings.password}`
		if (body !== undefined) headers['content-type'] = 'application/json'
		let response: Response
		let text: string
		try {
			response = await fetch(this.settings.baseUrl + path, {
				method,
				headers,
				body: body === undefined ? undefined : JSON.stringify(body),
				signal: AbortSignal.any([this.stopped, AbortSignal.timeout(timeoutMs)]),
				redirect: 'error',
			})
			text = await response.text()
		} catch (error) {
			if (this.stopped.aborted)
				return fail({ kind: 'unreachable', message: 'The module let this connection go: its settings changed.' })
			return fail({
				kind: 'unreachable',
				message: `Orvanta does not answer at ${this.settings.address}: ${reasonOf(error, timeoutMs)}.`,
			})
		}
		const json = parseJson(text)
		if (response.status === 401) {
			return fail({
				kind: 'password',
				message: "Orvanta refused the LAN password: enter the one set in Orvanta's Preferences.",
			})
		}
		if (response.status === 429) {
			const retryAfterMs = retryAfter(response.headers.get('retry-after'))
			const message =
				errorSentence(json) ??
				`Too many wrong passwords from this address. Try again in ${Math.ceil(retryAfterMs / 1000)} seconds.`
			return fail({ kind: 'locked-out', message, retryAfterMs })
		}
		if (!response.ok) {
			return fail({
				kind: 'refused',
				status: response.status,
				message: errorSentence(json) ?? `Orvanta answered HTTP ${response.status} to ${method} ${path}.`,
			})
		}
		const value = json === undefined ? undefined : parse(json)
		if (value === undefined) {
			return fail({ kind: 'malformed', message: `Orvanta's answer to ${method} ${path} is not the documented JSON.` })
		}
		return { ok: true, value }
	}
}

function fail<T>(failure: ApiFailure): ApiResult<T> {
	return { ok: false, failure }
}

function parseJson(text: string): unknown {
	try {
		return JSON.parse(text) as unknown
	} catch {
		return undefined
	}
}

function retryAfter(header: string | null): number {
	const seconds = header === null ? NaN : Number(header.trim())
	return Number.isInteger(seconds) && seconds > 0 ? seconds * 1000 : DEFAULT_LOCK_OUT_MS
}

const NETWORK_REASONS: Record<string, string> = {
	ECONNREFUSED: 'nothing listens there (is Orvanta running, and LAN access on?)',
	ECONNRESET: 'the connection was dropped',
	UND_ERR_SOCKET: 'the connection was dropped',
	ENOTFOUND: 'no machine has that name',
	EAI_AGAIN: 'the name could not be looked up',
	EHOSTUNREACH: 'the machine cannot be reached',
	ENETUNREACH: 'the network cannot be reached',
	ETIMEDOUT: 'the connection timed out',
}

function reasonOf(error: unknown, timeoutMs: number): string {
	if (error instanceof DOMException && (error.name === 'TimeoutError' || error.name === 'AbortError')) {
		return `no answer within ${timeoutMs / 1000} s`
	}
	const cause = error instanceof Error ? (error.cause as { code?: unknown; message?: unknown } | undefined) : undefined
	const code = typeof cause?.code === 'string' ? cause.code : undefined
	if (code && NETWORK_REASONS[code]) return NETWORK_REASONS[code]
	if (typeof cause?.message === 'string' && cause.message !== '') return cause.message
	return error instanceof Error ? error.message : String(error)
}
