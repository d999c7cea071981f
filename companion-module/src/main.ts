// Orvanta's Companion module: recalls stored presets from a control surface, runs the switcher's macros
// and shows what is live.
import {
	InstanceBase,
	InstanceStatus,
	type CompanionStaticUpgradeScript,
	type DropdownChoice,
	type SomeCompanionConfigField,
} from '@companion-module/base'
import { actionDefinitions, MACRO_SLOTS, type RecallControl } from './actions.js'
import { buttonDefinitions } from './buttons.js'
import { checkSettings, configFields, type ModuleConfig, type ModuleSecrets } from './config.js'
import { Connection, type Health, type Snapshot } from './connection.js'
import { feedbackDefinitions, type FeedbackView } from './feedbacks.js'
import { currentPreset, neighbour, parseEngine, samePresets } from './library.js'
import type { OrvantaFeedbacks, OrvantaTypes, OrvantaVariables } from './types.js'
import { presetNameVariable, variableDefinitions } from './variables.js'

export const UpgradeScripts: CompanionStaticUpgradeScript<ModuleConfig, ModuleSecrets>[] = []

const EMPTY: Snapshot = { presets: [], selection: null, live: undefined }

const STATUS: Record<Health['state'], [InstanceStatus, string]> = {
	connecting: [InstanceStatus.Connecting, 'connecting'],
	ok: [InstanceStatus.Ok, 'connected'],
	unreachable: [InstanceStatus.ConnectionFailure, 'connection failure'],
	password: [InstanceStatus.AuthenticationFailure, 'wrong password'],
	'locked-out': [InstanceStatus.AuthenticationFailure, 'locked out'],
	'bad-settings': [InstanceStatus.BadConfig, 'bad configuration'],
	refused: [InstanceStatus.ConnectionFailure, 'connection failure'],
	malformed: [InstanceStatus.UnknownError, 'unexpected answer'],
}

export default class OrvantaInstance extends InstanceBase<OrvantaTypes> implements RecallControl, FeedbackView {
	private connection: Connection | undefined
	private snapshot: Snapshot = EMPTY
	private health: Health = { state: 'connecting' }
	private lastRecall = ''
	private lastMacro = ''
	private readonly lastRecalled = new Map<number, string>()
	private published: Partial<OrvantaVariables> = {}
	private reportedStatus: string | undefined

	async init(config: ModuleConfig, _isFirstInit: boolean, secrets: ModuleSecrets): Promise<void> {
		this.setVariableDefinitions(variableDefinitions([]))
		await this.connect(config, secrets)
	}

	async configUpdated(config: ModuleConfig, secrets: ModuleSecrets): Promise<void> {
		await this.connect(config, secrets)
	}

	async destroy(): Promise<void> {
		await this.connection?.stop()
		this.connection = undefined
	}

	getConfigFields(): SomeCompanionConfigField[] {
		return configFields()
	}

	// ---- what the actions do

	presetChoices(): DropdownChoice<string>[] {
		return this.snapshot.presets.map((preset) => ({ id: preset.id, label: preset.name }))
	}

	async recallPreset(presetId: unknown, superSource: unknown): Promise<void> {
		const id = typeof presetId === 'string' ? presetId.trim() : ''
		if (id === '') return this.setLastRecall('Choose a preset to recall.')
		const engine = parseEngine(superSource)
		if (engine === undefined) return this.setLastRecall('Choose SuperSource 1 or 2.')
		const connection = this.usableConnection()
		if (!connection) return
		const answer = await connection.api.recall(id, engine)
		if (connection !== this.connection) return
		if (answer.ok) {
			this.lastRecalled.set(engine, id)
			this.setLastRecall(answer.value)
		} else {
			this.setLastRecall(answer.failure.message)
			connection.report(answer.failure)
		}
		// The live feedback follows at once, and a preset that has gone leaves the lists.
		connection.requestPoll()
	}

	async recallSelected(superSource: unknown): Promise<void> {
		if (parseEngine(superSource) === undefined) return this.setLastRecall('Choose SuperSource 1 or 2.')
		const connection = this.usableConnection()
		if (!connection) return
		// Asked afresh: the last poll may be older than the Editor's latest click.
		const selection = await connection.api.selection()
		if (connection !== this.connection) return
		if (!selection.ok) {
			this.setLastRecall(selection.failure.message)
			connection.report(selection.failure)
			return
		}
		if (selection.value === null) return this.setLastRecall("No preset is selected in Orvanta's Editor.")
		await this.recallPreset(selection.value, superSource)
	}

	async recallNeighbour(step: 1 | -1, superSource: unknown): Promise<void> {
		const engine = parseEngine(superSource)
		if (engine === undefined) return this.setLastRecall('Choose SuperSource 1 or 2.')
		const { presets, live } = this.snapshot
		const from = currentPreset(presets, this.lastRecalled.get(engine), live?.liveBySuperSource.get(engine) ?? [])
		const target = neighbour(presets, from, step)
		if (!target)
			return this.setLastRecall(this.health.state === 'ok' ? 'Orvanta has no stored presets.' : this.healthMessage())
		await this.recallPreset(target.id, engine)
	}

	async runMacro(slot: unknown): Promise<void> {
		const number = typeof slot === 'number' ? slot : Number(slot)
		if (!Number.isInteger(number) || number < 1 || number > MACRO_SLOTS)
			return this.setLastMacro(`Choose a macro slot from 1 to ${MACRO_SLOTS}.`)
		const connection = this.usableConnection((message) => this.setLastMacro(message))
		if (!connection) return
		const answer = await connection.api.runMacro(number - 1)
		if (connection !== this.connection) return
		if (answer.ok) {
			this.setLastMacro('started')
		} else {
			this.setLastMacro(answer.failure.message)
			connection.report(answer.failure)
		}
		// The boxes the macro moves show in the live feedback as it plays.
		connection.requestPoll()
	}

	// ---- what the feedbacks show

	isLive(presetId: unknown, superSource: unknown): boolean {
		const engine = parseEngine(superSource)
		if (typeof presetId !== 'string' || engine === undefined) return false
		return this.snapshot.live?.liveBySuperSource.get(engine)?.includes(presetId) ?? false
	}

	isSelected(presetId: unknown): boolean {
		return typeof presetId === 'string' && presetId !== '' && this.snapshot.selection === presetId
	}

	isConnected(): boolean {
		return this.health.state === 'ok'
	}

	isSwitcherConnected(): boolean {
		return this.isConnected() && this.snapshot.live?.switcher?.connection === 'connected'
	}

	// ---- following the service

	private async connect(config: ModuleConfig, secrets: ModuleSecrets): Promise<void> {
		await this.connection?.stop()
		this.connection = undefined
		this.lastRecalled.clear()
		this.onSnapshot(EMPTY)
		const check = checkSettings(config, secrets)
		if (!check.ok) return this.onHealth({ state: 'bad-settings', message: check.message })
		this.onHealth({ state: 'connecting' })
		const connection: Connection = new Connection(check.settings, {
			snapshot: (snapshot) => connection === this.connection && this.onSnapshot(snapshot),
			health: (health) => connection === this.connection && this.onHealth(health),
		})
		this.connection = connection
		connection.start()
	}

	/** The connection an action may use now; otherwise `refused` gets the reason. */
	private usableConnection(
		refused: (message: string) => void = (message) => this.setLastRecall(message),
	): Connection | undefined {
		const connection = this.connection
		const refusal = connection ? connection.lockOutMessage() : this.healthMessage()
		if (refusal !== undefined) {
			refused(refusal)
			return undefined
		}
		return connection
	}

	private onSnapshot(next: Snapshot): void {
		const previous = this.snapshot
		const switcherWasConnected = this.isSwitcherConnected()
		this.snapshot = next
		const changed: (keyof OrvantaFeedbacks)[] = []
		if (!samePresets(previous.presets, next.presets) || previous === EMPTY) this.publishDefinitions()
		if (!sameLive(previous, next)) changed.push('preset_live')
		if (previous.selection !== next.selection) changed.push('preset_selected')
		if (switcherWasConnected !== this.isSwitcherConnected()) changed.push('switcher_connected')
		this.reportStatus()
		this.publishVariables()
		if (changed.length > 0) this.checkFeedbacks(changed[0], ...changed.slice(1))
	}

	private onHealth(health: Health): void {
		const wasConnected = this.isConnected()
		const switcherWasConnected = this.isSwitcherConnected()
		this.health = health
		this.reportStatus()
		// Without an answer nothing is known to be live; an odd answer changes nothing.
		if (health.state === 'unreachable' || health.state === 'password' || health.state === 'locked-out') {
			if (this.snapshot.live !== undefined) this.onSnapshot({ ...this.snapshot, live: undefined })
		}
		this.publishVariables()
		const changed: (keyof OrvantaFeedbacks)[] = []
		if (wasConnected !== this.isConnected()) changed.push('connected')
		if (switcherWasConnected !== this.isSwitcherConnected()) changed.push('switcher_connected')
		if (changed.length > 0) this.checkFeedbacks(changed[0], ...changed.slice(1))
	}

	/** The module's status: the service's health, and while the service answers, its switcher's. */
	private reportStatus(): void {
		let [status] = STATUS[this.health.state]
		let message = 'message' in this.health ? this.health.message : null
		const switcher = this.snapshot.live?.switcher
		if (this.health.state === 'ok' && switcher && switcher.connection !== 'connected') {
			status = InstanceStatus.UnknownWarning
			message = `Orvanta answers, but its switcher is ${switcher.connection}: recalls wait until it is connected.`
		}
		const key = `${status}\n${message ?? ''}`
		if (key === this.reportedStatus) return
		this.reportedStatus = key
		this.updateStatus(status, message)
		if (message) this.log(status === InstanceStatus.Ok ? 'info' : 'warn', message)
	}

	private healthMessage(): string {
		return 'message' in this.health ? this.health.message : 'The module is not connected to Orvanta yet.'
	}

	private setLastRecall(result: string): void {
		this.lastRecall = result
		this.publishVariables()
	}

	private setLastMacro(result: string): void {
		this.lastMacro = result
		this.publishVariables()
	}

	private publishDefinitions(): void {
		const choices = this.presetChoices()
		this.setActionDefinitions(actionDefinitions(this))
		this.setFeedbackDefinitions(feedbackDefinitions(this, choices))
		this.setVariableDefinitions(variableDefinitions(this.snapshot.presets))
		const buttons = buttonDefinitions(this.snapshot.presets, this.label)
		this.setPresetDefinitions(buttons.structure, buttons.definitions)
	}

	/** Sends only the values that changed since the last time. */
	private publishVariables(): void {
		const selected = this.snapshot.presets.find((preset) => preset.id === this.snapshot.selection)
		const values: OrvantaVariables = {
			selected_preset_name: selected?.name ?? '',
			selected_preset_id: this.snapshot.selection ?? '',
			last_recall_result: this.lastRecall,
			last_macro_result: this.lastMacro,
			preset_count: this.snapshot.presets.length,
			connection_state: STATUS[this.health.state][1],
			switcher_state: this.isConnected() ? (this.snapshot.live?.switcher?.connection ?? '') : '',
			switcher_product: this.isConnected() ? (this.snapshot.live?.switcher?.product ?? '') : '',
		}
		for (const preset of this.snapshot.presets) values[presetNameVariable(preset.id)] = preset.name
		const changed: Partial<OrvantaVariables> = {}
		for (const key of Object.keys(values) as (keyof OrvantaVariables)[]) {
			if (this.published[key] !== values[key]) Object.assign(changed, { [key]: values[key] })
		}
		if (Object.keys(changed).length === 0) return
		this.published = { ...this.published, ...changed }
		this.setVariableValues(changed)
	}
}

function sameLive(a: Snapshot, b: Snapshot): boolean {
	const left = a.live?.liveBySuperSource ?? new Map<number, string[]>()
	const right = b.live?.liveBySuperSource ?? new Map<number, string[]>()
	const engines = new Set([...left.keys(), ...right.keys()])
	for (const engine of engines) {
		const x = left.get(engine) ?? []
		const y = right.get(engine) ?? []
		if (x.length !== y.length || x.some((id, i) => id !== y[i])) return false
	}
	return true
}
