import { describe, expect, it } from 'vitest';
import type { PresetRecord } from '../../src/client/records';
import {
  INVALID_ATEM_HOST,
  INVALID_FRAME_RATE,
  INVALID_PRESET,
  NOT_A_SHOW,
  parseShow,
  serializeShow,
  showNameOf,
  showsEqual,
  type ShowDocument,
} from '../../src/documents';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';
import { MAX_FILE_DEPTH, TOO_DEEP } from '../../src/util/json';
import { deepShowText } from '../support/deepShow';

function preset(id: string, name: string, updatedAt = '2026-01-02T03:04:05.006Z'): PresetRecord {
  return {
    schemaVersion: 1,
    id,
    name,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt,
    source: { mode: 'mock', productIdentifier: 'Offline editor', apiVersion: null },
    widescreenGridSubdivisions: 16,
    squareGridSubdivisions: 16,
    squareGrid: false,
    superSource: buildSuperSourceRecord(defaultPoses()),
  };
}

function show(settings: Record<string, unknown>, presets: unknown[] = []): string {
  return JSON.stringify({ schemaVersion: 1, settings, presets });
}

function parsed(text: string): ShowDocument {
  const result = parseShow(text);
  if (!result.ok) throw new Error(result.error);
  return result.value;
}

describe('serializeShow', () => {
  const settings = { frameRateHz: 30, atemHost: '10.0.0.5' };
  const presets = [preset('b', 'Two'), preset('a', 'One')];

  it('writes the members in order, indented by two spaces, without a final line break', () => {
    const text = serializeShow(settings, presets);
    expect(
      text.startsWith('{\n  "schemaVersion": 1,\n  "settings": {\n    "frameRateHz": 30,\n    "atemHost": "10.0.0.5"\n  },\n  "presets": ['),
    ).toBe(true);
    expect(text.endsWith('}')).toBe(true);
    expect(JSON.parse(text).presets.map((p: PresetRecord) => p.id)).toEqual(['b', 'a']);
  });

  it('gives byte-identical text for the same library and settings', () => {
    expect(serializeShow(settings, presets)).toBe(serializeShow({ ...settings }, structuredClone(presets)));
  });

  it('reads back as the same show', () => {
    expect(parsed(serializeShow(settings, presets))).toEqual({ schemaVersion: 1, settings, presets });
  });
});

describe('parseShow', () => {
  it('passes the JSON reader\u2019s own message on for text that is not JSON', () => {
    const result = parseShow('{ not json');
    let readerMessage = '';
    try {
      JSON.parse('{ not json');
    } catch (error) {
      readerMessage = (error as Error).message;
    }
    expect(result).toEqual({ ok: false, error: readerMessage });
  });

  it.each([
    ['schemaVersion 2', JSON.stringify({ schemaVersion: 2, settings: { frameRateHz: 30 }, presets: [] }), NOT_A_SHOW],
    ['schemaVersion as text', JSON.stringify({ schemaVersion: '1', settings: { frameRateHz: 30 }, presets: [] }), NOT_A_SHOW],
    ['presets as an object', JSON.stringify({ schemaVersion: 1, settings: { frameRateHz: 30 }, presets: {} }), NOT_A_SHOW],
    ['no settings', JSON.stringify({ schemaVersion: 1, presets: [] }), NOT_A_SHOW],
    ['settings false', JSON.stringify({ schemaVersion: 1, settings: false, presets: [] }), NOT_A_SHOW],
    ['settings 0', JSON.stringify({ schemaVersion: 1, settings: 0, presets: [] }), NOT_A_SHOW],
    ['settings empty text', JSON.stringify({ schemaVersion: 1, settings: '', presets: [] }), NOT_A_SHOW],
    ['the JSON text null', 'null', NOT_A_SHOW],
    ['a bare number', '7', NOT_A_SHOW],
    ['an array', '[]', NOT_A_SHOW],
    ['frameRateHz 0', show({ frameRateHz: 0 }), INVALID_FRAME_RATE],
    ['frameRateHz 61', show({ frameRateHz: 61 }), INVALID_FRAME_RATE],
    ['frameRateHz 30.5', show({ frameRateHz: 30.5 }), INVALID_FRAME_RATE],
    ['frameRateHz as text', show({ frameRateHz: '30' }), INVALID_FRAME_RATE],
    ['frameRateHz absent', show({ atemHost: '' }), INVALID_FRAME_RATE],
    ['settings true', JSON.stringify({ schemaVersion: 1, settings: true, presets: [] }), INVALID_FRAME_RATE],
    ['atemHost null', show({ frameRateHz: 30, atemHost: null }), INVALID_ATEM_HOST],
    ['atemHost a number', show({ frameRateHz: 30, atemHost: 10 }), INVALID_ATEM_HOST],
    ['a null preset', show({ frameRateHz: 30 }, [null]), INVALID_PRESET],
    ['a number as preset', show({ frameRateHz: 30 }, [{}, 7]), INVALID_PRESET],
    ['text as preset', show({ frameRateHz: 30 }, ['x']), INVALID_PRESET],
    ['true as preset', show({ frameRateHz: 30 }, [true]), INVALID_PRESET],
    ['a bad rate is found before a bad host and preset', show({ frameRateHz: 0, atemHost: null }, [null]), INVALID_FRAME_RATE],
    ['a bad host is found before a bad preset', show({ frameRateHz: 1, atemHost: null }, [null]), INVALID_ATEM_HOST],
  ])('refuses %s', (_name, text, message) => {
    expect(parseShow(text)).toEqual({ ok: false, error: message });
  });

  it.each([
    ['the lowest rate', show({ frameRateHz: 1, atemHost: '' })],
    ['the highest rate', show({ frameRateHz: 60, atemHost: '1.2.3.4' })],
    ['an empty library', show({ frameRateHz: 25 }, [])],
    ['a preset object with members of its own', show({ frameRateHz: 25 }, [{ anything: [1, 2] }])],
  ])('accepts %s', (_name, text) => {
    expect(parseShow(text).ok).toBe(true);
  });

  it('refuses a show nested deeper than the service takes, however deep, with a sentence', () => {
    for (const depth of [MAX_FILE_DEPTH + 1, 100_000]) expect(parseShow(deepShowText(depth))).toEqual({ ok: false, error: TOO_DEEP });
    expect(parseShow(deepShowText(MAX_FILE_DEPTH)).ok).toBe(true);
    // A file that is not a show says so before its depth is looked at.
    expect(parseShow(`${'['.repeat(100_000)}${']'.repeat(100_000)}`)).toEqual({ ok: false, error: NOT_A_SHOW });
  });

  it('reads an absent atemHost as empty text and keeps other settings members', () => {
    const document = parsed(show({ frameRateHz: 50, mockSuperSourceCount: 2 }));
    expect(document.settings).toEqual({ frameRateHz: 50, mockSuperSourceCount: 2, atemHost: '' });
  });
});

describe('showsEqual', () => {
  const base = (): ShowDocument => ({
    schemaVersion: 1,
    settings: { frameRateHz: 30, atemHost: '10.0.0.5' },
    presets: [preset('a', 'One'), preset('b', 'Two')],
  });
  const reorderedMembers = (record: PresetRecord): PresetRecord => Object.fromEntries(Object.entries(record).reverse()) as PresetRecord;

  it.each<[string, (show: ShowDocument) => void]>([
    ['members in another order', (s) => (s.presets = s.presets.map(reorderedMembers))],
    ['white space around atemHost', (s) => (s.settings.atemHost = '  10.0.0.5 ')],
    ['other settings members', (s) => (s.settings.mockSuperSourceCount = 2)],
  ])('counts a show with %s as the same', (_name, change) => {
    const other = base();
    change(other);
    expect(showsEqual(base(), other)).toBe(true);
  });

  it.each<[string, (show: ShowDocument) => void]>([
    ['a changed updatedAt', (s) => (s.presets[1]!.updatedAt = '2027-01-01T00:00:00.000Z')],
    ['a changed rate', (s) => (s.settings.frameRateHz = 25)],
    ['another host', (s) => (s.settings.atemHost = '10.0.0.6')],
    ['the boxes in another order', (s) => s.presets[0]!.superSource.boxes.reverse()],
    ['a changed source', (s) => (s.presets[0]!.source.mode = 'connected')],
    ['a preset more', (s) => s.presets.push(preset('c', 'Three'))],
    // The library's order is the show's running order.
    ['the presets in another order', (s) => s.presets.reverse()],
  ])('counts a show with %s as another', (_name, change) => {
    const other = base();
    change(other);
    expect(showsEqual(base(), other)).toBe(false);
  });

  it('compares shows nested 100000 levels deep inside a preset', () => {
    const deep = (innermost: unknown): ShowDocument => {
      let value = innermost;
      for (let i = 0; i < 100_000; i += 1) value = { level: i, inner: value };
      const show = base();
      show.presets[0]!.superSource = value as PresetRecord['superSource'];
      return show;
    };
    expect(showsEqual(deep('same'), deep('same'))).toBe(true);
    expect(showsEqual(deep('same'), deep('changed at the bottom'))).toBe(false);
  });

  it('treats an absent atemHost as empty text', () => {
    const withHost = base();
    withHost.settings.atemHost = '';
    const without = base();
    delete (without.settings as Partial<ShowDocument['settings']>).atemHost;
    expect(showsEqual(withHost, without)).toBe(true);
  });
});

describe('the show\u2019s name', () => {
  it.each([
    [null, ''],
    ['/shows/Gala.orvanta', 'Gala'],
    ['/shows/Gala.ORVANTA', 'Gala'],
    ['/shows/Gala.json', 'Gala.json'],
    ['/shows/.orvanta', '.orvanta'],
    ['/shows/Late show.v2.orvanta', 'Late show.v2'],
    ['C:\\Shows\\Gala.orvanta', 'Gala'],
  ])('%s is %j', (path, name) => {
    expect(showNameOf(path)).toBe(name);
  });
});
