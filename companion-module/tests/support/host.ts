// A stand-in for Companion's side of a module instance: the framework's own InstanceBase runs on top of
// it unchanged, and every call the module makes to its host is recorded here for the tests to read.
import type {
	CompanionActionDefinitions,
	CompanionFeedbackDefinitions,
	CompanionPresetDefinitions,
	CompanionPresetSection,
	CompanionVariableDefinitions,
	InstanceStatus,
} from '@companion-module/base'
import type { InstanceContext } from '@companion-module/base/host-api'
import type { OrvantaActions, OrvantaFeedbacks, OrvantaTypes, OrvantaVariables } from '../../src/types.js'

export interface StatusUpdate {
	status: InstanceStatus
	message: string | null
}

export class RecordingHost implements InstanceContext<OrvantaTypes> {
	readonly _isInstanceContext = true as const
	readonly id = 'orvanta-test'
	label = 'orvanta'
	readonly upgradeScripts = []
	readonly sharedUdpSocketHandlers = new Map()

	readonly statuses: StatusUpdate[] = []
	readonly variableUpdates: Partial<OrvantaVariables>[] = []
	readonly feedbackChecks: (keyof OrvantaFeedbacks)[][] = []
	variables: Partial<OrvantaVariables> = {}
	variableDefinitions: CompanionVariableDefinitions<OrvantaVariables> =
		{} as CompanionVariableDefinitions<OrvantaVariables>
	actions: CompanionActionDefinitions<OrvantaActions> = {} as CompanionActionDefinitions<OrvantaActions>
	feedbacks: CompanionFeedbackDefinitions<OrvantaFeedbacks> = {} as CompanionFeedbackDefinitions<OrvantaFeedbacks>
	presetStructure: CompanionPresetSection<OrvantaTypes>[] = []
	presets: CompanionPresetDefinitions<OrvantaTypes> = {}
	definitionUpdates = 0

	get lastStatus(): StatusUpdate | undefined {
		return this.statuses.at(-1)
	}

	updateStatus(status: InstanceStatus, message: string | null): void {
		this.statuses.push({ status, message })
	}
	setVariableValues(values: Partial<OrvantaVariables>): void {
		this.variableUpdates.push(values)
		this.variables = { ...this.variables, ...values }
	}
	getVariableValue<T extends string>(variableId: T): OrvantaVariables[T & keyof OrvantaVariables] {
		return (this.variables as Record<string, unknown>)[variableId] as OrvantaVariables[T & keyof OrvantaVariables]
	}
	checkFeedbacks(feedbackTypes: (keyof OrvantaFeedbacks)[]): void {
		this.feedbackChecks.push(feedbackTypes)
	}
	setActionDefinitions(actions: CompanionActionDefinitions<OrvantaActions>): void {
		this.actions = actions
		this.definitionUpdates++
	}
	setFeedbackDefinitions(feedbacks: CompanionFeedbackDefinitions<OrvantaFeedbacks>): void {
		this.feedbacks = feedbacks
	}
	setPresetDefinitions(
		structure: CompanionPresetSection<OrvantaTypes>[],
		presets: CompanionPresetDefinitions<OrvantaTypes>,
	): void {
		this.presetStructure = structure
		this.presets = presets
	}
	setVariableDefinitions(definitions: CompanionVariableDefinitions<OrvantaVariables>): void {
		this.variableDefinitions = definitions
	}
	setCompositeElementDefinitions(): void {}
	checkAllFeedbacks(): void {
		this.feedbackChecks.push(['preset_live', 'preset_selected', 'connected', 'switcher_connected'])
	}
	checkFeedbacksById(): void {}
	saveConfig(): void {}
	subscribeActions(): void {}
	unsubscribeActions(): void {}
	unsubscribeFeedbacks(): void {}
	recordAction(): void {}
	oscSend(): void {
		throw new Error('the module sends no OSC')
	}
	async sharedUdpSocketJoin(): Promise<string> {
		throw new Error('the module opens no UDP sockets')
	}
	async sharedUdpSocketLeave(): Promise<void> {
		throw new Error('the module opens no UDP sockets')
	}
	async sharedUdpSocketSend(): Promise<void> {
		throw new Error('the module opens no UDP sockets')
	}
}
