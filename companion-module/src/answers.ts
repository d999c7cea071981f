// The documented JSON answers of Orvanta's Companion endpoints, checked member by member: an answer of
// any other shape is refused here so that it can never reach the module's state.

export interface PresetSummary {
	id: string
	name: string
}

/** The switcher the service plays to: whether it is there, and its model once it has said it. */
export interface SwitcherLink {
	connection: 'connected' | 'connecting' | 'disconnected'
	product: string
}

/** Which stored presets the switcher shows right now, per SuperSource engine (0 and 1). */
export interface LiveStatus {
	superSourceIds: number[]
	liveBySuperSource: Map<number, string[]>
	/** Undefined from a service that does not tell it. */
	switcher: SwitcherLink | undefined
}

function parseSwitcher(value: unknown): SwitcherLink | undefined | null {
	if (value === undefined) return undefined
	if (!isObject(value)) return null
	const { connection, productIdentifier } = value
	if (connection !== 'connected' && connection !== 'connecting' && connection !== 'disconnected') return null
	if (productIdentifier !== undefined && typeof productIdentifier !== 'string') return null
	return { connection, product: productIdentifier ?? '' }
}

export type RecallOutcome = 'completed' | 'superseded' | 'cancelled'

function isObject(value: unknown): value is Record<string, unknown> {
	return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function isStringList(value: unknown): value is string[] {
	return Array.isArray(value) && value.every((item) => typeof item === 'string')
}

export function parsePresetList(value: unknown): PresetSummary[] | undefined {
	if (!Array.isArray(value)) return undefined
	const presets: PresetSummary[] = []
	for (const item of value) {
		if (!isObject(item) || typeof item.id !== 'string' || typeof item.name !== 'string' || item.id === '')
			return undefined
		presets.push({ id: item.id, name: item.name })
	}
	return presets
}

/** The Editor's selected preset id, null for none, undefined for an answer of another shape. */
export function parseSelection(value: unknown): string | null | undefined {
	if (!isObject(value) || !('presetId' in value)) return undefined
	const id = value.presetId
	if (id === null) return null
	return typeof id === 'string' && id !== '' ? id : undefined
}

export function parseLiveStatus(value: unknown): LiveStatus | undefined {
	if (!isObject(value) || !isStringList(value.verifiedPresetIds)) return undefined
	const ids = value.superSourceIds
	if (!Array.isArray(ids) || !ids.every((id) => Number.isInteger(id) && id >= 0)) return undefined
	const bySuperSource = value.verifiedPresetIdsBySuperSource
	if (!isObject(bySuperSource)) return undefined
	const liveBySuperSource = new Map<number, string[]>()
	for (const [key, live] of Object.entries(bySuperSource)) {
		const engine = Number(key)
		if (!/^\d+$/.test(key) || !isStringList(live)) return undefined
		liveBySuperSource.set(engine, live)
	}
	// The flat list is SuperSource 1's; an engine missing from the map shows nothing.
	if (!liveBySuperSource.has(0)) liveBySuperSource.set(0, value.verifiedPresetIds)
	const switcher = parseSwitcher(value.switcher)
	if (switcher === null) return undefined
	return { superSourceIds: ids as number[], liveBySuperSource, switcher }
}

export function parseRecallOutcome(value: unknown): RecallOutcome | undefined {
	if (!isObject(value)) return undefined
	const result = value.result
	return result === 'completed' || result === 'superseded' || result === 'cancelled' ? result : undefined
}

/** A macro the switcher has started: its slot (counted from 0) and name. */
export interface MacroRun {
	index: number
	name: string
}

export function parseMacroRun(value: unknown): MacroRun | undefined {
	if (!isObject(value) || value.running !== true) return undefined
	const { index, name } = value
	if (!Number.isInteger(index) || (index as number) < 0 || typeof name !== 'string') return undefined
	return { index: index as number, name }
}

/** The sentence of a refusal (`{"error": "..."}`), if the body carries one. */
export function errorSentence(value: unknown): string | undefined {
	return isObject(value) && typeof value.error === 'string' && value.error.trim() !== ''
		? value.error.trim()
		: undefined
}
