import type { CompanionActionDefinitions, CompanionInputFieldDropdown, DropdownChoice } from '@companion-module/base'
import { SUPER_SOURCE_CHOICES } from './library.js'
import type { OrvantaActions } from './types.js'

/** What the actions ask of the module; every answer lands in the last-recall variable. */
export interface RecallControl {
	presetChoices(): DropdownChoice<string>[]
	recallPreset(presetId: unknown, superSource: unknown): Promise<void>
	recallSelected(superSource: unknown): Promise<void>
	recallNeighbour(step: 1 | -1, superSource: unknown): Promise<void>
	/** `slot` counts from 1, as the switcher's panel does. */
	runMacro(slot: unknown): Promise<void>
}

/** Macro slots as people count them; the switchers Orvanta knows have 100. */
export const MACRO_SLOTS = 100

export function superSourceOption(): CompanionInputFieldDropdown<'superSource', number> {
	return {
		type: 'dropdown' as const,
		id: 'superSource' as const,
		label: 'SuperSource engine',
		choices: SUPER_SOURCE_CHOICES,
		default: 0,
	}
}

export function presetOption(choices: DropdownChoice<string>[]): CompanionInputFieldDropdown<'preset', string> {
	return {
		type: 'dropdown' as const,
		id: 'preset' as const,
		label: 'Preset',
		choices,
		default: choices[0]?.id ?? '',
	}
}

export function actionDefinitions(control: RecallControl): CompanionActionDefinitions<OrvantaActions> {
	return {
		recall_preset: {
			name: 'Recall preset',
			description: 'Moves the switcher to a stored preset with its stored motion.',
			options: [presetOption(control.presetChoices()), superSourceOption()],
			callback: async (action) => control.recallPreset(action.options.preset, action.options.superSource),
		},
		recall_selected: {
			name: "Recall the Editor's selected preset",
			options: [superSourceOption()],
			callback: async (action) => control.recallSelected(action.options.superSource),
		},
		recall_next: {
			name: 'Recall next preset',
			description: 'The preset after the last one recalled here, in library order; after the last comes the first.',
			options: [superSourceOption()],
			callback: async (action) => control.recallNeighbour(1, action.options.superSource),
		},
		recall_previous: {
			name: 'Recall previous preset',
			description: 'The preset before the last one recalled here, in library order; before the first comes the last.',
			options: [superSourceOption()],
			callback: async (action) => control.recallNeighbour(-1, action.options.superSource),
		},
		run_macro: {
			name: 'Run switcher macro',
			description:
				"Starts a macro stored in the switcher's macro pool, such as a preset's move stored there from Orvanta's Editor.",
			options: [
				{
					type: 'number',
					id: 'slot',
					label: `Macro slot (1–${MACRO_SLOTS})`,
					default: 1,
					min: 1,
					max: MACRO_SLOTS,
					asInteger: true,
				},
			],
			callback: async (action) => control.runMacro(action.options.slot),
		},
	}
}
