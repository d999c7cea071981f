import type { TPointerEvent, Transform } from 'fabric';
import { describe, expect, it } from 'vitest';
import {
  CROP_ACTION,
  createBoxLabel,
  createBoxRect,
  createSourceLabel,
  guideLine,
  objectRect,
  placeGuide,
  placeLabels,
  setObjectRect,
} from '../../../src/layout/stage/fabricObjects';
import { crispLine } from '../../../src/layout/stage/crispLine';
import { HANDLES, boxPlace } from '../../../src/layout/stage/scene';
import { LABEL_LINE, LABEL_MEASURE_SIZE, labelFonts } from '../../../src/layout/stage/style';

describe('placing the stage objects', () => {
  it('gives a rectangle that a resize scaled its size back at scale 1, even where its corner stayed', () => {
    const rect = createBoxRect(0, () => {});
    setObjectRect(rect, { left: 100, top: 50, width: 200, height: 100 });
    rect.set({ scaleX: 1.5, scaleY: 1.5 });
    setObjectRect(rect, { left: 100, top: 50, width: 200, height: 100 });
    expect(rect.scaleX).toBe(1);
    expect(rect.scaleY).toBe(1);
    expect(objectRect(rect)).toEqual({ left: 100, top: 50, width: 200, height: 100 });
  });

  it('moves a rectangle’s corners with it', () => {
    const rect = createBoxRect(0, () => {});
    setObjectRect(rect, { left: 100, top: 50, width: 200, height: 100 });
    setObjectRect(rect, { left: 160, top: 50, width: 200, height: 100 });
    expect(rect.aCoords.tl.x).toBeCloseTo(160 - rect.strokeWidth / 2);
  });

  it('places a box’s handles where the box is when they are next read, after every move', () => {
    const rect = createBoxRect(0, () => {});
    setObjectRect(rect, { left: 100, top: 50, width: 200, height: 100 });
    expect(rect.oCoords.tl!.x).toBeCloseTo(rect.aCoords.tl.x);
    setObjectRect(rect, { left: 160, top: 80, width: 300, height: 120 });
    const { tl, br } = rect.aCoords;
    expect(rect.oCoords.tl!.x).toBeCloseTo(tl.x);
    expect(rect.oCoords.tl!.y).toBeCloseTo(tl.y);
    expect(rect.oCoords.br!.x).toBeCloseTo(br.x);
    expect(rect.oCoords.mr!.x).toBeCloseTo(br.x);
    expect(rect.oCoords.mr!.y).toBeCloseTo((tl.y + br.y) / 2);
  });

  it('hands a press on a middle handle to the box it was pressed on', () => {
    const crops: string[] = [];
    const first = createBoxRect(0, (handle, x, y) => crops.push(`box 1 ${handle} ${x},${y}`));
    const second = createBoxRect(1, (handle, x, y) => crops.push(`box 2 ${handle} ${x},${y}`));
    const pointer = {} as TPointerEvent;
    second.controls.ml!.actionHandler(pointer, { target: second } as unknown as Transform, 40, 60);
    first.controls.mb!.actionHandler(pointer, { target: first } as unknown as Transform, 70, 90);
    expect(crops).toEqual(['box 2 ml 40,60', 'box 1 mb 70,90']);
  });

  it('shows a hidden guide again on the line it was hidden on', () => {
    const guide = guideLine('vertical');
    placeGuide(guide, 'vertical', 240, 1);
    guide.visible = false;
    placeGuide(guide, 'vertical', 240, 1);
    expect(guide.visible).toBe(true);
    expect(guide.x1).toBe(crispLine(240, 1).at);
  });

  it('draws a guide crisp again at a new pixel density on the same line', () => {
    const guide = guideLine('horizontal');
    placeGuide(guide, 'horizontal', 135, 1);
    placeGuide(guide, 'horizontal', 135, 2);
    expect(guide.y1).toBe(crispLine(135, 2).at);
    expect(guide.strokeWidth).toBe(crispLine(135, 2).width);
  });

  it('puts a box’s handles where the scene puts them, the edge middles cropping', () => {
    const rect = createBoxRect(0, () => {});
    expect(Object.keys(rect.controls)).toEqual(HANDLES.map((handle) => handle.name));
    for (const handle of HANDLES) {
      const control = rect.controls[handle.name]!;
      expect({ x: control.x, y: control.y, crops: control.actionName === CROP_ACTION }).toEqual({ x: handle.x, y: handle.y, crops: handle.crops });
    }
  });

  it('sets its labels on the line box the scene places their text by, centred where the scene puts them', () => {
    const [boxText, sourceText] = [createBoxLabel(), createSourceLabel()];
    for (const label of [boxText, sourceText]) {
      expect([label._fontSizeMult, label._fontSizeFraction, label.CACHE_FONT_SIZE]).toEqual([
        LABEL_LINE.height,
        LABEL_LINE.baseline,
        LABEL_MEASURE_SIZE,
      ]);
      expect([label.originX, label.originY]).toEqual(['center', 'center']);
    }
    const place = boxPlace({ left: 100, top: 40, width: 300, height: 200 });
    placeLabels(place, boxText, sourceText);
    expect([boxText, sourceText].map((label) => ({ x: label.left, y: label.top }))).toEqual(place.labels.map(({ x, y }) => ({ x, y })));
  });

  it('names, as the page warms them up, every font the labels draw and measure in', () => {
    const labels = [createBoxLabel(), createSourceLabel()];
    const written = [...labels.map((label) => label._getFontDeclaration()), ...labels.map((label) => label._getFontDeclaration({}, true))];
    expect(labelFonts()).toEqual(written);
  });
});
