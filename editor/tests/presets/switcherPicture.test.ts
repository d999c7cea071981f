import { describe, expect, it } from 'vitest';
import { visibleStageRect } from '../../src/layout/geometry';
import type { BoxRecord } from '../../src/layout/types';
import { LIVE_VIEW_HEIGHT, LIVE_VIEW_WIDTH, liveOutlines, liveViewContent, NO_SWITCHER_TEXT, READING_TEXT } from '../../src/presets/switcherPicture';

function box(id: number, enabled: boolean, source: number, x = 0, y = 0, size = 500, crop = [0, 0, 0, 0]): BoxRecord {
  const [cropTop, cropRight, cropBottom, cropLeft] = crop as [number, number, number, number];
  return { id, enabled, source, x, y, size, cropTop, cropRight, cropBottom, cropLeft };
}

const names = new Map([
  [1, 'CAM1'],
  [3, 'CAM3'],
]);

describe('the live view\u2019s picture', () => {
  it('draws each enabled box where the switcher shows its visible part, named by its input', () => {
    const boxes = [box(0, true, 1, -800, 450, 500, [1800, 0, 0, 3200]), box(1, false, 2), box(2, true, 3, 1200, -300, 250), box(3, true, 7)];
    expect(liveOutlines(boxes, names)).toEqual([
      {
        ...visibleStageRect({ x: -800, y: 450, size: 500, crop: { top: 1800, right: 0, bottom: 0, left: 3200 } }, 192, 108),
        id: 0,
        colour: '#8b5e3c',
        label: 'CAM1',
      },
      {
        ...visibleStageRect({ x: 1200, y: -300, size: 250, crop: { top: 0, right: 0, bottom: 0, left: 0 } }, 192, 108),
        id: 2,
        colour: '#d98f3d',
        label: 'CAM3',
      },
      {
        ...visibleStageRect({ x: 0, y: 0, size: 500, crop: { top: 0, right: 0, bottom: 0, left: 0 } }, 192, 108),
        id: 3,
        colour: '#d7b94b',
        label: 'IN 7',
      },
    ]);
    expect([LIVE_VIEW_WIDTH, LIVE_VIEW_HEIGHT]).toEqual([192, 108]);
  });

  it('a full-size box in the middle fills the drawing; one off to the right starts at its middle', () => {
    const [full, right] = liveOutlines([box(0, true, 0, 0, 0, 1000), box(1, true, 0, 1600, 0, 1000)], new Map());
    expect(full).toMatchObject({ left: 0, top: 0, width: 192, height: 108, label: 'BLACK' });
    expect(right).toMatchObject({ left: 96, top: 0, width: 192, height: 108 });
  });

  const engines = [
    { id: 0, boxes: [box(0, true, 1)] },
    { id: 1, boxes: [box(0, false, 1), box(1, true, 3, 300)] },
  ];
  it.each([
    ['no switcher connected', { connected: false, superSources: engines, engine: 0 }, { kind: 'text', text: NO_SWITCHER_TEXT }],
    ['connected, not read yet', { connected: true, superSources: null, engine: 0 }, { kind: 'text', text: READING_TEXT }],
    [
      'an engine the switcher does not have',
      { connected: true, superSources: engines.slice(0, 1), engine: 1 },
      { kind: 'text', text: 'SuperSource 2 state is unavailable' },
    ],
    ['the first engine', { connected: true, superSources: engines, engine: 0 }, { kind: 'boxes', outlines: liveOutlines(engines[0]!.boxes, names) }],
    ['the second engine', { connected: true, superSources: engines, engine: 1 }, { kind: 'boxes', outlines: liveOutlines(engines[1]!.boxes, names) }],
    [
      'an engine with every box off',
      { connected: true, superSources: [{ id: 0, boxes: [box(0, false, 1)] }], engine: 0 },
      { kind: 'boxes', outlines: [] },
    ],
  ] as const)('%s', (_name, input, content) => {
    expect(liveViewContent({ ...input, inputNames: names })).toEqual(content);
  });

  it('the second engine\u2019s outlines differ from the first\u2019s', () => {
    expect(liveOutlines(engines[1]!.boxes, names)).not.toEqual(liveOutlines(engines[0]!.boxes, names));
  });
});
