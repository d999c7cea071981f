import { describe, expect, it } from 'vitest';
import { feedVersionOf, isNewerVersion } from '../../src/frame/updateVersion';

describe('isNewerVersion', () => {
  it.each([
    ['1.0.11', '1.0.11', false, 'equal'],
    ['1.0.11.1', '1.0.11', true, 'a fourth piece above 0'],
    ['1.0.11.0', '1.0.11', false, 'a fourth piece of 0'],
    ['1.0', '1.0.11', false, 'fewer pieces with equal leading ones'],
    ['1.2.0', '1.1.9', true, 'a larger second piece with a smaller third'],
    ['1.1.9', '1.2.0', false, 'a smaller second piece with a larger third'],
    ['1.10.0', '1.9.0', true, 'pieces compare as numbers, not text'],
    ['1.9.0', '1.10.0', false, 'pieces compare as numbers, not text, the other way'],
    ['1.x.3', '1.0.2', true, 'a piece that is not a number is skipped'],
    ['1.x.1', '1.0.2', false, 'a piece that is not a number is skipped, and the next one decides'],
    ['v2.0.0', '1.0.0', false, 'a leading "v" makes the first piece no number'],
    ['2.0.0', '1.x.9', true, 'the first piece decides before the running one’s odd piece'],
    ['1.0.0', '1.0.0-beta', false, 'a running piece that is not a number decides nothing'],
    ['9.0.0', '1.0.11', true, 'a new major version'],
    ['', '1.0.11', false, 'an empty version'],
  ])('%s against %s → %s (%s)', (feed, running, newer) => {
    expect(isNewerVersion(feed, running)).toBe(newer);
  });
});

describe('feedVersionOf', () => {
  it.each([
    [{ status: 200, body: '{"version": "9.0.0"}' }, '9.0.0'],
    [{ status: 200, body: '{"version": "9.0.0", "notes": "ignored"}' }, '9.0.0'],
    [{ status: 404, body: '{"version": "9.0.0"}' }, null],
    [{ status: 500, body: '{"version": "9.0.0"}' }, null],
    [{ status: 302, body: '{"version": "9.0.0"}' }, null],
    [{ status: 200, body: 'not json' }, null],
    [{ status: 200, body: '["9.0.0"]' }, null],
    [{ status: 200, body: '9' }, null],
    [{ status: 200, body: 'null' }, null],
    [{ status: 200, body: '{"version": 9}' }, null],
    [{ status: 200, body: '{"version": ""}' }, null],
    [{ status: 200, body: '{}' }, null],
    [{ status: '200', body: '{"version": "9.0.0"}' }, null],
    [null, null],
  ])('%j → %s', (answer, version) => {
    expect(feedVersionOf(answer)).toBe(version);
  });
});
