// Stepping through the library, and what counts as the documented answer: the rules the module's
// state is built on.
import { describe, expect, it } from 'vitest'
import { parseLiveStatus, parsePresetList, parseRecallOutcome, parseSelection } from '../src/answers.js'
import { currentPreset, neighbour, parseEngine } from '../src/library.js'

const library = [
	{ id: 'a', name: 'A' },
	{ id: 'b', name: 'B' },
	{ id: 'c', name: 'C' },
]

describe('stepping', () => {
	it.each([
		{ from: undefined, step: 1, to: 'a' },
		{ from: undefined, step: -1, to: 'c' },
		{ from: 'a', step: 1, to: 'b' },
		{ from: 'c', step: 1, to: 'a' },
		{ from: 'a', step: -1, to: 'c' },
		{ from: 'gone', step: 1, to: 'a' },
		{ from: 'gone', step: -1, to: 'c' },
	] as const)('$step from $from lands on $to', ({ from, step, to }) => {
		expect(neighbour(library, from, step)?.id).toBe(to)
	})

	it('has nowhere to go in an empty library', () => {
		expect(neighbour([], undefined, 1)).toBeUndefined()
	})

	it.each([
		{ last: 'b', live: ['c'], current: 'b' },
		{ last: 'gone', live: ['gone too', 'c'], current: 'c' },
		{ last: undefined, live: [], current: undefined },
	])('starts from $current after $last with $live live', ({ last, live, current }) => {
		expect(currentPreset(library, last, live)).toBe(current)
	})

	it.each([
		[0, 0],
		[1, 1],
		['1', 1],
		[2, undefined],
		['', undefined],
		[null, undefined],
		['SuperSource 1', undefined],
	])('reads the engine option %j as %j', (value, engine) => {
		expect(parseEngine(value)).toBe(engine)
	})
})

describe('documented answers', () => {
	it.each([
		[[{ id: 'a', name: 'A' }], [{ id: 'a', name: 'A' }]],
		[[], []],
		[[{ id: '', name: 'A' }], undefined],
		[[{ id: 'a' }], undefined],
		[{ presets: [] }, undefined],
	])('presets %j', (json, parsed) => expect(parsePresetList(json)).toEqual(parsed))

	it.each([
		[{ presetId: 'a' }, 'a'],
		[{ presetId: null }, null],
		[{}, undefined],
		[{ presetId: 3 }, undefined],
		[null, undefined],
	])('selection %j', (json, parsed) => expect(parseSelection(json)).toEqual(parsed))

	it('reads the live presets per engine, and the flat list as SuperSource 1', () => {
		const both = parseLiveStatus({
			verifiedPresetIds: ['a'],
			verifiedPresetIdsBySuperSource: { '0': ['a'], '1': ['b'] },
			superSourceIds: [0, 1],
		})
		expect([...(both?.liveBySuperSource ?? [])]).toEqual([
			[0, ['a']],
			[1, ['b']],
		])
		const flat = parseLiveStatus({ verifiedPresetIds: ['a'], verifiedPresetIdsBySuperSource: {}, superSourceIds: [0] })
		expect(flat?.liveBySuperSource.get(0)).toEqual(['a'])
	})

	it.each([
		{ verifiedPresetIds: 'a', verifiedPresetIdsBySuperSource: {}, superSourceIds: [0] },
		{ verifiedPresetIds: [], verifiedPresetIdsBySuperSource: { x: [] }, superSourceIds: [0] },
		{ verifiedPresetIds: [], verifiedPresetIdsBySuperSource: { '0': [1] }, superSourceIds: [0] },
		{ verifiedPresetIds: [], verifiedPresetIdsBySuperSource: {}, superSourceIds: [-1] },
		{ verifiedPresetIds: [] },
	])('refuses the status %j', (json) => expect(parseLiveStatus(json)).toBeUndefined())

	it.each([
		[{ result: 'completed', presetId: 'a' }, 'completed'],
		[{ result: 'superseded' }, 'superseded'],
		[{ result: 'cancelled' }, 'cancelled'],
		[{ result: 'done' }, undefined],
		['completed', undefined],
	])('recall answer %j', (json, parsed) => expect(parseRecallOutcome(json)).toBe(parsed))
})
