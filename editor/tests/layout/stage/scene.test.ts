import { describe, expect, it } from 'vitest';
import type { BoxPose } from '../../../src/layout/types';
import { defaultGridSettings } from '../../../src/layout/grid';
import { HANDLES, boxPlace, stageScene, type Scene, type StageView } from '../../../src/layout/stage/scene';
import { BOX_COLOURS, BOX_OUTLINE_WIDTH, GUIDE_DASH, HANDLE_SIZE, LABEL_FONT, LABEL_LINE } from '../../../src/layout/stage/style';

const NO_CROP = { top: 0, right: 0, bottom: 0, left: 0 };

function pose(values: Partial<BoxPose> = {}): BoxPose {
  return { enabled: true, source: 1, x: 0, y: 0, size: 500, crop: { ...NO_CROP }, ...values };
}

function view(poses: BoxPose[], selectedBox: number | null = 0): StageView {
  return { poses, selectedBox, grid: defaultGridSettings() };
}

const labelFor = (source: number) => `IN ${source}`;

/** The baseline of a label of `size` centred on 0. */
const baseline = (size: number) => size * LABEL_LINE.height * (0.5 - LABEL_LINE.baseline);

function boxOf(scene: Scene, index: number) {
  const box = scene.boxes.find((b) => b.index === index);
  if (!box) throw new Error(`no box ${index}`);
  return box;
}

describe('the stage scene', () => {
  it.each([
    {
      name: 'a half-size box in the middle',
      pose: pose(),
      visible: { left: 240, top: 135, width: 480, height: 270 },
      rect: { left: 241.5, top: 136.5, width: 477, height: 267 },
      centre: { x: 480, y: 270 },
    },
    {
      name: 'a box up and to the right (switcher y grows upwards)',
      pose: pose({ x: 800, y: 450, size: 250 }),
      visible: { left: 600, top: 67.5, width: 240, height: 135 },
      rect: { left: 601.5, top: 69, width: 237, height: 132 },
      centre: { x: 720, y: 135 },
    },
    {
      name: 'a box cropped by half its width on the left: the labels follow the visible part',
      pose: pose({ crop: { ...NO_CROP, left: 16000 } }),
      visible: { left: 480, top: 135, width: 240, height: 270 },
      rect: { left: 481.5, top: 136.5, width: 237, height: 267 },
      centre: { x: 600, y: 270 },
    },
    {
      name: 'a box cropped to nothing across, whose outline keeps a rectangle one pixel wide',
      pose: pose({ crop: { ...NO_CROP, left: 20000, right: 20000 } }),
      visible: { left: 240 + 480 * 0.625, top: 135, width: 1, height: 270 },
      rect: { left: 240 + 480 * 0.625 + 1.5, top: 136.5, width: 1, height: 267 },
      centre: { x: 240 + 480 * 0.625 + 0.5, y: 270 },
    },
  ])('places $name, its outline inside the visible part and its labels on its centre', ({ pose: p, visible, rect, centre }) => {
    const box = boxOf(stageScene(view([p]), labelFor), 0);
    expect(box.visible).toEqual(visible);
    expect(box.rect).toEqual(rect);
    expect(box.outlineWidth).toBe(BOX_OUTLINE_WIDTH);
    const [number, source] = box.labels;
    expect(number).toMatchObject({ text: 'Box 1', x: centre.x, y: centre.y - 18, size: 13, font: `normal bold 13px ${LABEL_FONT}` });
    expect(source).toMatchObject({ text: 'IN 1', x: centre.x, y: centre.y + 12, size: 22, font: `normal normal 22px ${LABEL_FONT}` });
    expect(number!.baseline).toBeCloseTo(centre.y - 18 + baseline(13), 9);
    expect(source!.baseline).toBeCloseTo(centre.y + 12 + baseline(22), 9);
  });

  it('places a box drawn ahead of the store as the scene places it from its pose', () => {
    const box = boxOf(stageScene(view([pose({ x: -300, y: 120, size: 410, crop: { ...NO_CROP, top: 2000 } })]), labelFor), 0);
    const place = boxPlace(box.visible);
    expect(place.rect).toEqual(box.rect);
    expect(place.labels).toEqual(box.labels.map(({ x, y, baseline }) => ({ x, y, baseline })));
  });

  it('keeps every box in box order, with its own colours, the source named by the switcher', () => {
    const names = new Map([[3, 'CAM3']]);
    const scene = stageScene(view([pose(), pose({ source: 3 }), pose({ source: 0 }), pose({ enabled: false })]), (s) => names.get(s) ?? `IN ${s}`);
    expect(scene.boxes.map((box) => box.index)).toEqual([0, 1, 2, 3]);
    expect(scene.boxes.map((box) => [box.fill, box.outline])).toEqual(BOX_COLOURS.map((c) => [c.fill, c.outline]));
    expect(scene.boxes.map((box) => box.labels.map((label) => label.text))).toEqual([
      ['Box 1', 'IN 1'],
      ['Box 2', 'CAM3'],
      ['Box 3', 'IN 0'],
      ['Box 4', 'IN 1'],
    ]);
  });

  it('keeps a hidden box in its place, not shown and never selected', () => {
    const hidden = pose({ enabled: false, x: 400 });
    const scene = stageScene(view([pose(), hidden], 1), labelFor);
    expect(scene.boxes.map((box) => box.shown)).toEqual([true, false]);
    expect(boxOf(scene, 1).visible).toEqual(boxOf(stageScene(view([pose(), pose({ x: 400 })]), labelFor), 1).visible);
    expect(scene.selection).toBeNull();
  });

  it.each([
    ['no box selected', null, null],
    ['box 1 selected', 0, 0],
    ['box 2 selected', 1, 1],
    ['a box that does not exist', 7, null],
  ] as const)('selects what the state selects: %s', (_name, selectedBox, expected) => {
    const scene = stageScene(view([pose(), pose({ x: 800 })], selectedBox), labelFor);
    expect(scene.selection?.box ?? null).toBe(expected);
  });

  it('borders the selected box on its outline’s outer edge, with the handles on the border’s corners and edge middles', () => {
    const scene = stageScene(view([pose(), pose({ x: 800, y: 450, size: 250 })], 1), labelFor);
    const selection = scene.selection!;
    const border = { left: 600, top: 67.5, width: 240, height: 135 };
    expect(selection.border).toEqual(border);
    const [left, middle, right] = [600, 720, 840];
    const [top, centre, bottom] = [67.5, 135, 202.5];
    expect(selection.handles).toEqual(
      [
        ['tl', left, top],
        ['tr', right, top],
        ['bl', left, bottom],
        ['br', right, bottom],
        ['ml', left, centre],
        ['mr', right, centre],
        ['mt', middle, top],
        ['mb', middle, bottom],
      ].map(([name, x, y]) => ({ name, x, y, size: HANDLE_SIZE })),
    );
    expect(HANDLES.filter((handle) => handle.crops).map((handle) => handle.name)).toEqual(['ml', 'mr', 'mt', 'mb']);
  });

  it.each([
    { name: 'the 16:9 grid', grid: { ...defaultGridSettings(), widescreenGridSubdivisions: 8 }, xs: 7, ys: 7, firstY: 67.5 },
    { name: 'the square grid', grid: { ...defaultGridSettings(), squareGrid: true, squareGridSubdivisions: 16 }, xs: 15, ys: 8, firstY: 60 },
  ])('draws the lines of $name inside the stage only', ({ grid, xs, ys, firstY }) => {
    const scene = stageScene({ poses: [pose()], selectedBox: 0, grid }, labelFor);
    expect(scene.grid.xs).toHaveLength(xs);
    expect(scene.grid.ys).toHaveLength(ys);
    expect(scene.grid.ys[0]).toBe(firstY);
    expect(scene.grid.dash).toBeNull();
  });

  it('shows guides only where a gesture puts them, dashed', () => {
    expect(stageScene(view([pose()]), labelFor).guides).toMatchObject({ xs: [], ys: [] });
    const guides = stageScene(view([pose()]), labelFor, { xs: [240], ys: [135, 405] }).guides;
    expect(guides).toMatchObject({ xs: [240], ys: [135, 405], dash: GUIDE_DASH });
  });
});
