// Moving through the preset library in its own order (the running order the Editor arranges), as the
// control surface sees it.
import type { PresetSummary } from './answers.js'

export const SUPER_SOURCE_CHOICES = [
	{ id: 0, label: 'SuperSource 1' },
	{ id: 1, label: 'SuperSource 2' },
]

/** The engine an option names (0 or 1, as sent to Orvanta), or undefined for anything else. */
export function parseEngine(value: unknown): number | undefined {
	const engine = typeof value === 'string' && value.trim() !== '' ? Number(value) : value
	return engine === 0 || engine === 1 ? engine : undefined
}

/**
 * The preset a step starts from on one engine: the one this module recalled there last, else the first
 * one the switcher shows there, else none.
 */
export function currentPreset(
	presets: PresetSummary[],
	lastRecalledId: string | undefined,
	liveIds: string[],
): string | undefined {
	const stored = new Set(presets.map((preset) => preset.id))
	if (lastRecalledId !== undefined && stored.has(lastRecalledId)) return lastRecalledId
	return liveIds.find((id) => stored.has(id))
}

/** The preset `step` places away from `currentId`, wrapping at both ends; from none, next is the first, previous the last. */
export function neighbour(
	presets: PresetSummary[],
	currentId: string | undefined,
	step: 1 | -1,
): PresetSummary | undefined {
	if (presets.length === 0) return undefined
	const index = currentId === undefined ? -1 : presets.findIndex((preset) => preset.id === currentId)
	if (index < 0) return step === 1 ? presets[0] : presets[presets.length - 1]
	return presets[(index + step + presets.length) % presets.length]
}

export function samePresets(a: PresetSummary[], b: PresetSummary[]): boolean {
	return a.length === b.length && a.every((preset, i) => preset.id === b[i].id && preset.name === b[i].name)
}
