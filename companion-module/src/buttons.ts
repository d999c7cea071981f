// Companion's ready-made buttons: one per stored preset, plus the library's navigation.
import type { CompanionPresetDefinitions, CompanionPresetSection } from '@companion-module/base'
import type { PresetSummary } from './answers.js'
import { LIVE_STYLE } from './feedbacks.js'
import type { OrvantaTypes } from './types.js'
import { presetNameVariable } from './variables.js'

const PLAIN = { size: 'auto' as const, color: 0xffffff, bgcolor: 0x000000 }

/** `label` is the connection's label: a button's text names the variable through it. */
export function buttonDefinitions(
	presets: PresetSummary[],
	label: string,
): {
	structure: CompanionPresetSection<OrvantaTypes>[]
	definitions: CompanionPresetDefinitions<OrvantaTypes>
} {
	const definitions: CompanionPresetDefinitions<OrvantaTypes> = {}
	const presetButtons: string[] = []
	for (const preset of presets) {
		const key = `preset_${preset.id}`
		presetButtons.push(key)
		definitions[key] = {
			type: 'simple',
			name: preset.name,
			// Through the variable, a placed button follows a rename in Orvanta.
			style: { ...PLAIN, text: `$(${label}:${presetNameVariable(preset.id)})` },
			steps: [{ down: [{ actionId: 'recall_preset', options: { preset: preset.id, superSource: 0 } }], up: [] }],
			feedbacks: [{ feedbackId: 'preset_live', options: { preset: preset.id, superSource: 0 }, style: LIVE_STYLE }],
		}
	}
	const navigation = {
		recall_selected: 'Recall selected',
		recall_previous: 'Previous preset',
		recall_next: 'Next preset',
	} as const
	for (const [actionId, text] of Object.entries(navigation) as [keyof typeof navigation, string][]) {
		definitions[actionId] = {
			type: 'simple',
			name: text,
			style: { ...PLAIN, text },
			steps: [{ down: [{ actionId, options: { superSource: 0 } }], up: [] }],
			feedbacks: [],
		}
	}
	definitions.connection = {
		type: 'simple',
		name: 'Connection',
		style: { ...PLAIN, text: 'Orvanta' },
		steps: [],
		feedbacks: [{ feedbackId: 'connected', options: {}, style: { bgcolor: 0x007a33, color: 0xffffff } }],
	}
	definitions.switcher = {
		type: 'simple',
		name: 'Switcher',
		style: { ...PLAIN, text: `$(${label}:switcher_state)` },
		steps: [],
		feedbacks: [{ feedbackId: 'switcher_connected', options: {}, style: { bgcolor: 0x007a33, color: 0xffffff } }],
	}
	return {
		structure: [
			{
				id: 'presets',
				name: 'Stored presets',
				description: 'Recalls the preset on SuperSource 1; red while it is live.',
				definitions: presetButtons,
			},
			{ id: 'navigation', name: 'Library', definitions: [...Object.keys(navigation), 'connection', 'switcher'] },
		],
		definitions,
	}
}
