import { describe, expect, it } from 'vitest';
import { isLive, liveNote, sameLiveLists, type LiveLists } from '../../src/presets/liveNote';

function lists(dualEngine: boolean, verifiedPresetIds: string[], verifiedPresetIdsBySuperSource: Record<string, string[]> = {}): LiveLists {
  return { dualEngine, verifiedPresetIds, verifiedPresetIdsBySuperSource };
}

describe('the live note and the live tint', () => {
  it.each([
    ['one engine: live, but no note', lists(false, ['p']), true, null],
    ['one engine: the SuperSource 2 list does not count', lists(false, [], { '1': ['p'] }), false, null],
    ['two engines, in verifiedPresetIds without a map', lists(true, ['p']), true, 'On SuperSource 1'],
    ['two engines, in the map\'s "0"', lists(true, ['p'], { '0': ['p'], '1': [] }), true, 'On SuperSource 1'],
    ['two engines, in the map\'s "1" only', lists(true, [], { '0': [], '1': ['p'] }), true, 'On SuperSource 2'],
    ['two engines, on both', lists(true, ['p'], { '0': ['p'], '1': ['p'] }), true, 'On SuperSource 1, 2'],
    ['two engines, the map\'s "0" wins over the plain list', lists(true, ['p'], { '0': ['q'], '1': ['p'] }), true, 'On SuperSource 2'],
    ['two engines, nowhere', lists(true, ['q'], { '0': ['q'], '1': ['r'] }), false, null],
  ])('%s', (_, given, live, note) => {
    expect(isLive('p', given)).toBe(live);
    expect(liveNote('p', given)).toBe(note);
  });

  it('compares the lists by their contents, so an unchanged poll answer counts as the same', () => {
    const a = lists(true, ['p', 'q'], { '0': ['p'], '1': ['q'] });
    expect(sameLiveLists(a, lists(true, ['p', 'q'], { '0': ['p'], '1': ['q'] }))).toBe(true);
    expect(sameLiveLists(a, lists(false, ['p', 'q'], { '0': ['p'], '1': ['q'] }))).toBe(false);
    expect(sameLiveLists(a, lists(true, ['q', 'p'], { '0': ['p'], '1': ['q'] }))).toBe(false);
    expect(sameLiveLists(a, lists(true, ['p', 'q'], { '0': ['p'] }))).toBe(false);
    expect(sameLiveLists(a, lists(true, ['p', 'q'], { '0': ['p'], '2': ['q'] }))).toBe(false);
  });
});
