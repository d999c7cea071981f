import type { ModuleConfig, ModuleSecrets } from './config.js'

export type EngineOptions = { superSource: number }

export type OrvantaActions = {
	recall_preset: { options: { preset: string; superSource: number } }
	recall_selected: { options: EngineOptions }
	recall_next: { options: EngineOptions }
	recall_previous: { options: EngineOptions }
	run_macro: { options: { slot: number } }
}

export type OrvantaFeedbacks = {
	preset_live: { type: 'boolean'; options: { preset: string; superSource: number } }
	preset_selected: { type: 'boolean'; options: { preset: string } }
	connected: { type: 'boolean'; options: Record<string, never> }
	switcher_connected: { type: 'boolean'; options: Record<string, never> }
}

/** One per stored preset, named from its id so that a button keeps following it through renames. */
export type PresetNameVariable = `preset_name_${string}`

export type OrvantaVariables = {
	selected_preset_name: string
	selected_preset_id: string
	last_recall_result: string
	last_macro_result: string
	preset_count: number
	connection_state: string
	switcher_state: string
	switcher_product: string
} & { [name: PresetNameVariable]: string }

export type OrvantaTypes = {
	config: ModuleConfig
	secrets: ModuleSecrets
	actions: OrvantaActions
	feedbacks: OrvantaFeedbacks
	variables: OrvantaVariables
}
