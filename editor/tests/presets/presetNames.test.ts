import { describe, expect, it } from 'vitest';
import { createServiceClient } from '../../src/client';
import type { PresetContext } from '../../src/presets/presetContext';
import { capturedPresetName, newPresetName, timeOfDay } from '../../src/presets/presetText';
import { captureFromSwitcher, createPresetFromStage } from '../../src/presets/storing';
import { createEditorStore } from '../../src/state';
import { fail } from '../../src/util/result';
import { MemoryStorage } from '../support/seams';

// Times are made from the local clock's fields, so the names read the same in every time zone.
const afternoon = new Date(2026, 4, 6, 14, 3, 27);
const morning = new Date(2026, 4, 6, 9, 5, 1);

describe('new preset names', () => {
  it.each<[locale: string, at: Date, time: string]>([
    ['en-US', afternoon, '2:03:27 PM'],
    ['en-US', morning, '9:05:01 AM'],
    ['en-AU', afternoon, '2:03:27 pm'],
    ['en-GB', afternoon, '14:03:27'],
    ['en-GB', morning, '09:05:01'],
    ['de-DE', afternoon, '14:03:27'],
  ])('follow the clock of %s: %s reads %s', (locale, at, time) => {
    expect(timeOfDay(at, locale)).toBe(time);
    expect(newPresetName(at, locale)).toBe(`Layout ${time}`);
    expect(capturedPresetName(at, locale)).toBe(`Captured ${time}`);
  });

  it('differ a second apart, so presets made within one minute get names of their own', () => {
    for (const locale of ['en-US', 'en-GB']) {
      const later = new Date(afternoon.getTime() + 1000);
      expect(newPresetName(later, locale), locale).not.toBe(newPresetName(afternoon, locale));
    }
  });

  it('use the user\u2019s own locale when none is given, with its own hour cycle', () => {
    const own = new Intl.DateTimeFormat(undefined, { timeStyle: 'medium' }).format(afternoon).replace(/[\u00a0\u202f]/g, ' ');
    expect(newPresetName(afternoon)).toBe(`Layout ${own}`);
  });

  it('are what New and Capture ask the service for', async () => {
    const asked: string[] = [];
    const offline = createServiceClient({
      fetch: () => Promise.reject(new TypeError('offline')),
      bridge: () => undefined,
      storage: () => new MemoryStorage(),
    });
    const client: PresetContext['client'] = {
      ...offline,
      createPreset: async (content) => {
        asked.push(content.name);
        return fail('refused');
      },
      capturePreset: async (request) => {
        asked.push(request.name);
        return fail('refused');
      },
    };
    for (const locale of ['en-US', 'en-GB']) {
      const context: PresetContext = { client, editor: createEditorStore(), now: () => afternoon, locale };
      await createPresetFromStage(context);
      await captureFromSwitcher(context, 0);
    }
    expect(asked).toEqual(['Layout 2:03:27 PM', 'Captured 2:03:27 PM', 'Layout 14:03:27', 'Captured 14:03:27']);
  });
});
