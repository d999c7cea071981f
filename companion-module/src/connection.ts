// One connection to one Orvanta service: a poll loop that never overlaps itself (each poll starts only
// after the previous one has ended and the interval has passed), and the wait that a lock-out imposes
// on every request, polls and recalls alike.
import type { LiveStatus, PresetSummary } from './answers.js'
import { OrvantaApi, type ApiFailure } from './api.js'
import type { ConnectionSettings } from './config.js'

export interface Snapshot {
	presets: PresetSummary[]
	selection: string | null
	live: LiveStatus | undefined
}

export type Health =
	| { state: 'connecting' }
	| { state: 'ok' }
	| { state: 'bad-settings'; message: string }
	| { state: ApiFailure['kind']; message: string }

export interface ConnectionListener {
	snapshot(snapshot: Snapshot): void
	health(health: Health): void
}

// A wrong password is retried this seldom, so the module alone never reaches the service's lock-out
// (5 wrong passwords within 60 s), yet notices a password changed on Orvanta's side.
export const PASSWORD_RETRY_MS = 30_000

export class Connection {
	readonly api: OrvantaApi
	private readonly stopper = new AbortController()
	private lockedUntil = 0
	private pollRequested = false
	private wake: (() => void) | undefined
	private loop: Promise<void> | undefined

	constructor(
		private readonly settings: ConnectionSettings,
		private readonly listener: ConnectionListener,
	) {
		this.api = new OrvantaApi(settings, this.stopper.signal)
	}

	get stopped(): boolean {
		return this.stopper.signal.aborted
	}

	start(): void {
		this.loop ??= this.run()
	}

	async stop(): Promise<void> {
		this.stopper.abort()
		this.wake?.()
		await this.loop
	}

	/** Polls as soon as the running poll (if any) has ended, unless a lock-out is being waited out. */
	requestPoll(): void {
		this.pollRequested = true
		if (!this.lockedOut()) this.wake?.()
	}

	/** The sentence to answer instead of sending a request while this address is locked out. */
	lockOutMessage(): string | undefined {
		const left = this.lockedUntil - Date.now()
		if (left <= 0) return undefined
		return `Too many wrong passwords: Orvanta takes requests from this address again in ${Math.ceil(left / 1000)} seconds.`
	}

	/** A recall that could not reach the service, or was refused its password, says as much as a failed poll. */
	report(failure: ApiFailure): void {
		if (failure.kind === 'unreachable' || failure.kind === 'password' || failure.kind === 'locked-out')
			this.note(failure)
	}

	private lockedOut(): boolean {
		return Date.now() < this.lockedUntil
	}

	private async run(): Promise<void> {
		while (!this.stopped) {
			this.pollRequested = false
			const delay = this.lockedOut() ? this.lockedUntil - Date.now() : await this.poll()
			if (this.stopped) return
			if (this.pollRequested && !this.lockedOut()) continue
			await new Promise<void>((resume) => {
				const timer = setTimeout(resume, delay)
				this.wake = () => {
					clearTimeout(timer)
					resume()
				}
			})
			this.wake = undefined
		}
	}

	/** One poll, one request after the other so that a wrong password costs one attempt; answers the wait before the next. */
	private async poll(): Promise<number> {
		const presets = await this.api.presets()
		if (!presets.ok) return this.failed(presets.failure)
		const selection = await this.api.selection()
		if (!selection.ok) return this.failed(selection.failure)
		const live = await this.api.liveStatus()
		if (!live.ok) return this.failed(live.failure)
		if (this.stopped) return 0
		this.listener.snapshot({ presets: presets.value, selection: selection.value, live: live.value })
		this.listener.health({ state: 'ok' })
		return this.settings.pollIntervalMs
	}

	private failed(failure: ApiFailure): number {
		this.note(failure)
		if (failure.kind === 'locked-out') return failure.retryAfterMs
		if (failure.kind === 'password') return PASSWORD_RETRY_MS
		return this.settings.pollIntervalMs
	}

	private note(failure: ApiFailure): void {
		if (this.stopped) return
		if (failure.kind === 'locked-out') this.lockedUntil = Date.now() + failure.retryAfterMs
		this.listener.health({ state: failure.kind, message: failure.message })
	}
}
