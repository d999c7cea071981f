import type { CompanionFeedbackDefinitions, DropdownChoice } from '@companion-module/base'
import { presetOption, superSourceOption } from './actions.js'
import type { OrvantaFeedbacks } from './types.js'

export interface FeedbackView {
	isLive(presetId: unknown, superSource: unknown): boolean
	isSelected(presetId: unknown): boolean
	isConnected(): boolean
	isSwitcherConnected(): boolean
}

export const LIVE_STYLE = { bgcolor: 0xcc0000, color: 0xffffff }
const SELECTED_STYLE = { bgcolor: 0x0050b4, color: 0xffffff }
const CONNECTED_STYLE = { bgcolor: 0x007a33, color: 0xffffff }

export function feedbackDefinitions(
	view: FeedbackView,
	choices: DropdownChoice<string>[],
): CompanionFeedbackDefinitions<OrvantaFeedbacks> {
	return {
		preset_live: {
			type: 'boolean',
			name: 'Preset is live',
			description: 'On while the switcher shows exactly this preset on the chosen SuperSource engine.',
			defaultStyle: LIVE_STYLE,
			options: [presetOption(choices), superSourceOption()],
			callback: (feedback) => view.isLive(feedback.options.preset, feedback.options.superSource),
		},
		preset_selected: {
			type: 'boolean',
			name: 'Preset is selected in the Editor',
			defaultStyle: SELECTED_STYLE,
			options: [presetOption(choices)],
			callback: (feedback) => view.isSelected(feedback.options.preset),
		},
		connected: {
			type: 'boolean',
			name: 'Connected to Orvanta',
			defaultStyle: CONNECTED_STYLE,
			options: [],
			callback: () => view.isConnected(),
		},
		switcher_connected: {
			type: 'boolean',
			name: 'Switcher connected',
			description: 'On while Orvanta is connected and so is its switcher.',
			defaultStyle: CONNECTED_STYLE,
			options: [],
			callback: () => view.isSwitcherConnected(),
		},
	}
}
