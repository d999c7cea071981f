import { describe, expect, it } from 'vitest';
import type { PresetRecord } from '../../src/client/records';
import { NOT_A_PRESET, parsePresetFile, presetFileName, PRESET_FILE_MEDIA_TYPE, serializePresetFile } from '../../src/presets/presetFile';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';
import { buildMotionRecord, defaultMotionState } from '../../src/motion';
import { MAX_FILE_DEPTH, TOO_DEEP } from '../../src/util/json';

describe('presetFileName', () => {
  it.each([
    ['Interview', 'Interview.json'],
    ['Two  boxes, side by side!', 'Two-boxes-side-by-side.json'],
    ['  -- wide shot --  ', 'wide-shot.json'],
    ['***', 'preset.json'],
    ['', 'preset.json'],
    ['Café crème', 'Caf-cr-me.json'],
    ['v2.1_final', 'v2-1-final.json'],
  ])('%j becomes %s', (name, fileName) => {
    expect(presetFileName(name)).toBe(fileName);
  });

  it('is offered as JSON', () => {
    expect(PRESET_FILE_MEDIA_TYPE).toBe('application/json');
  });
});

describe('preset files', () => {
  const record: PresetRecord = {
    schemaVersion: 1,
    id: 'abc',
    name: 'Wide',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    source: { mode: 'mock', productIdentifier: null, apiVersion: 3 },
    widescreenGridSubdivisions: 12,
    squareGrid: true,
    superSource: buildSuperSourceRecord(defaultPoses()),
    motion: buildMotionRecord(defaultPoses(), defaultMotionState()),
    unknownMember: 'kept in the file',
  };

  it('writes the whole record with two-space indentation', () => {
    const text = serializePresetFile(record);
    expect(text).toBe(JSON.stringify(record, null, 2));
    expect(JSON.parse(text)).toEqual(record);
  });

  it('takes over only the layout members of an exported file', () => {
    const read = parsePresetFile(serializePresetFile(record));
    expect(read).toEqual({
      ok: true,
      value: {
        name: 'Wide',
        superSource: record.superSource,
        motion: record.motion,
        widescreenGridSubdivisions: 12,
        squareGrid: true,
      },
    });
  });

  it.each([
    ['no name', { superSource: { id: 0, boxes: [] } }],
    ['a name that is not text', { name: 3, superSource: { id: 0, boxes: [] } }],
    ['no superSource', { name: 'x' }],
    ['superSource null', { name: 'x', superSource: null }],
    ['superSource false', { name: 'x', superSource: false }],
    ['superSource 0', { name: 'x', superSource: 0 }],
    ['superSource empty text', { name: 'x', superSource: '' }],
    ['a list', [{ name: 'x', superSource: {} }]],
    ['null', null],
  ])('refuses a file with %s', (_name, content) => {
    expect(parsePresetFile(JSON.stringify(content))).toEqual({ ok: false, error: NOT_A_PRESET });
  });

  it('refuses a file nested deeper than the service takes, with a sentence', () => {
    // The file's object is the first level and its superSource the second.
    const nested = (depth: number) => `{"name":"Deep","superSource":${'['.repeat(depth - 1)}${']'.repeat(depth - 1)}}`;
    for (const depth of [MAX_FILE_DEPTH + 1, 100_000]) expect(parsePresetFile(nested(depth))).toEqual({ ok: false, error: TOO_DEEP });
    expect(parsePresetFile(nested(MAX_FILE_DEPTH)).ok).toBe(true);
  });

  it('passes on the JSON reader\u2019s message for text that is not JSON', () => {
    const result = parsePresetFile('nope');
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error).not.toBe(NOT_A_PRESET);
    expect(!result.ok && result.error.length).toBeGreaterThan(0);
  });
});
