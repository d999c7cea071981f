import { describe, expect, it } from 'vitest';
import { setAsideNotice } from '../../src/presets/setAsideNotice';

describe('the set-aside notice', () => {
  const path = '/data/presets/presets.json.unreadable-2027-01-04T09-00-00Z';
  it.each([
    [{ path, presets: 1, reason: 'x' }, `1 preset could not be read and was set aside in ${path}; the rest of the library loaded.`],
    [{ path, presets: 3, reason: 'x' }, `3 presets could not be read and were set aside in ${path}; the rest of the library loaded.`],
    [
      { path: null, presets: 2, reason: 'x' },
      '2 presets could not be read and were left in the library file, which could not be changed; the rest of the library loaded.',
    ],
    [
      { path, presets: null, reason: 'it is not valid JSON' },
      `The preset library could not be read (it is not valid JSON) and was set aside in ${path}; the library starts empty.`,
    ],
    [
      { path: null, presets: null, reason: 'it cannot be opened' },
      'The preset library could not be read (it cannot be opened) and could not be moved aside; the library starts empty.',
    ],
  ])('%j', (told, sentence) => {
    expect(setAsideNotice(told)).toBe(sentence);
  });
});
