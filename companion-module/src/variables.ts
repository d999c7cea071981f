import type { CompanionVariableDefinitions } from '@companion-module/base'
import type { PresetSummary } from './answers.js'
import type { OrvantaVariables, PresetNameVariable } from './types.js'

const FIXED: CompanionVariableDefinitions<OrvantaVariables> = {
	selected_preset_name: { name: "Name of the preset selected in Orvanta's Editor" },
	selected_preset_id: { name: "Id of the preset selected in Orvanta's Editor" },
	last_recall_result: { name: 'Result of the last recall (completed, superseded, cancelled or the error)' },
	last_macro_result: { name: 'Result of the last switcher macro run (started or the error)' },
	preset_count: { name: 'Number of stored presets' },
	connection_state: { name: 'Connection to Orvanta' },
	switcher_state: { name: "The switcher's connection to Orvanta (connected, connecting or disconnected)" },
	switcher_product: { name: "The switcher's model, once it has said it" },
}

/**
 * The variable holding a preset's name. Letters and digits of the id are kept and every other byte is
 * written as "_" and its two hex digits, so two ids never share a variable and the name never changes
 * while the preset exists.
 */
export function presetNameVariable(presetId: string): PresetNameVariable {
	let tag = ''
	for (const byte of new TextEncoder().encode(presetId)) {
		const char = String.fromCharCode(byte)
		tag += /[A-Za-z0-9]/.test(char) ? char : `_${byte.toString(16).padStart(2, '0')}`
	}
	return `preset_name_${tag}`
}

export function variableDefinitions(presets: PresetSummary[]): CompanionVariableDefinitions<OrvantaVariables> {
	const definitions: CompanionVariableDefinitions<OrvantaVariables> = { ...FIXED }
	for (const preset of presets)
		Object.assign(definitions, { [presetNameVariable(preset.id)]: { name: `Name of the preset ${preset.id}` } })
	return definitions
}
