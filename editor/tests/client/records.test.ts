import { describe, expect, it } from 'vitest';
import { randomUuid, summarizePreset, type PresetRecord } from '../../src/client';
import { buildSuperSourceRecord, defaultPoses } from '../../src/layout';

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('randomUuid', () => {
  it.each([
    ['the platform\u2019s crypto', undefined],
    ['crypto without randomUUID, outside a secure context', { getRandomValues: (a: Uint8Array) => globalThis.crypto.getRandomValues(a) }],
    ['no crypto at all', {}],
  ])('gives version 4 text with %s', (_name, crypto) => {
    const seen = new Set<string>();
    for (let i = 0; i < 200; i += 1) {
      const id = crypto === undefined ? randomUuid() : randomUuid(crypto);
      expect(id).toMatch(V4);
      seen.add(id);
    }
    expect(seen.size).toBe(200);
  });

  it('sets the version and variant bits whatever the random bytes are', () => {
    expect(randomUuid({ getRandomValues: (a: Uint8Array) => a.fill(0xff) })).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(randomUuid({ getRandomValues: (a: Uint8Array) => a.fill(0) })).toBe('00000000-0000-4000-8000-000000000000');
  });
});

describe('summarizePreset', () => {
  it('takes the identity members and a deep copy of the boxes', () => {
    const record: PresetRecord = {
      schemaVersion: 1,
      id: 'p1',
      name: 'Two up',
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-02-01T00:00:00.000Z',
      source: { mode: 'connected', productIdentifier: 'ATEM', apiVersion: 2 },
      superSource: buildSuperSourceRecord(defaultPoses()),
    };
    const summary = summarizePreset(record);
    expect(summary).toEqual({ id: 'p1', name: 'Two up', createdAt: record.createdAt, source: record.source, boxes: record.superSource.boxes });
    summary.boxes[0]!.x = 99;
    expect(record.superSource.boxes[0]!.x).toBe(0);
  });
});
