import type { CompanionVariableDefinitions } from '@companion-module/base'
import type { OrvantaVariables } from './types.js'

export const VARIABLE_DEFINITIONS: CompanionVariableDefinitions<OrvantaVariables> = {
	selected_preset_name: { name: "Name of the preset selected in Orvanta's Editor" },
	selected_preset_id: { name: "Id of the preset selected in Orvanta's Editor" },
	last_recall_result: { name: 'Result of the last recall (completed, superseded, cancelled or the error)' },
	preset_count: { name: 'Number of stored presets' },
	connection_state: { name: 'Connection to Orvanta' },
}
