import { describe, expect, it } from 'vitest';
import {
  boxRecordFromPose,
  buildSuperSourceRecord,
  defaultPose,
  defaultPoses,
  NO_SUPERSOURCE_BOX,
  poseFromBoxRecord,
  posesFromSuperSourceRecord,
  type BoxPose,
  type BoxRecord,
} from '../../src/layout';

const pose: BoxPose = {
  enabled: true,
  source: 3,
  x: -120,
  y: 45,
  size: 512,
  crop: { top: 100, right: 200, bottom: 300, left: 400 },
};

function record(id: number, source: number): BoxRecord {
  return { ...boxRecordFromPose({ ...pose, source }, id) };
}

describe('the default layout', () => {
  it('is four default poses with only box 1 shown and box n on input n', () => {
    expect(defaultPose()).toMatchObject({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 0 } });
    expect(defaultPoses().map((p) => [p.enabled, p.source, p.x, p.y, p.size])).toEqual([
      [true, 1, 0, 0, 400],
      [false, 2, 0, 0, 400],
      [false, 3, 0, 0, 400],
      [false, 4, 0, 0, 400],
    ]);
  });

  it('hands out independent copies', () => {
    const a = defaultPoses();
    a[0]!.crop.left = 999;
    expect(defaultPoses()[0]!.crop.left).toBe(0);
  });
});

describe('box record forms', () => {
  it('writes a box record with the members in their order', () => {
    const written = boxRecordFromPose(pose, 2);
    expect(Object.keys(written)).toEqual(['id', 'enabled', 'source', 'x', 'y', 'size', 'cropTop', 'cropRight', 'cropBottom', 'cropLeft']);
    expect(written).toEqual({
      id: 2,
      enabled: true,
      source: 3,
      x: -120,
      y: 45,
      size: 512,
      cropTop: 100,
      cropRight: 200,
      cropBottom: 300,
      cropLeft: 400,
    });
  });

  it.each([
    ['flat crop members', boxRecordFromPose(pose, 1)],
    ['a nested crop object', { id: 1, enabled: true, source: 3, x: -120, y: 45, size: 512, crop: { ...pose.crop } }],
  ])('reads %s back into the pose', (_form, stored) => {
    expect(poseFromBoxRecord(stored)).toEqual(pose);
  });

  it('copies a nested crop rather than sharing it', () => {
    const stored = { id: 0, enabled: true, source: 1, x: 0, y: 0, size: 400, crop: { top: 1, right: 2, bottom: 3, left: 4 } };
    const read = poseFromBoxRecord(stored);
    read.crop.top = 500;
    expect(stored.crop.top).toBe(1);
  });
});

describe('SuperSource records', () => {
  it('builds id 0 with the boxes in index order', () => {
    const built = buildSuperSourceRecord(defaultPoses());
    expect(built.id).toBe(0);
    expect(built.boxes.map((b) => [b.id, b.source])).toEqual([
      [0, 1],
      [1, 2],
      [2, 3],
      [3, 4],
    ]);
  });

  it('round-trips poses', () => {
    const poses = defaultPoses().map((p, i) => ({ ...p, x: i * 100 - 150, crop: { ...p.crop, left: i * 1000 } }));
    const read = posesFromSuperSourceRecord(buildSuperSourceRecord(poses));
    expect(read).toEqual({ ok: true, value: poses });
  });

  it('sorts boxes by id, so box 1 comes from the record with id 0', () => {
    const read = posesFromSuperSourceRecord({ id: 0, boxes: [record(3, 13), record(0, 10), record(2, 12), record(1, 11)] });
    expect(read.ok && read.value.map((p) => p.source)).toEqual([10, 11, 12, 13]);
  });

  it('counts a box without id as 0 and keeps equal ids in their order', () => {
    const { id: _dropped, ...noId } = record(0, 20);
    const read = posesFromSuperSourceRecord({ id: 0, boxes: [record(1, 11), noId as BoxRecord, record(0, 10)] });
    expect(read.ok && read.value.map((p) => p.source)).toEqual([20, 10, 11]);
  });

  it('does not reorder the record it reads', () => {
    const boxes = [record(1, 11), record(0, 10)];
    posesFromSuperSourceRecord({ id: 0, boxes });
    expect(boxes.map((b) => b.id)).toEqual([1, 0]);
  });

  it.each([
    ['empty boxes', { id: 0, boxes: [] }],
    ['no boxes member', { id: 0 }],
    ['no record at all', undefined],
  ])('fails for %s', (_name, stored) => {
    expect(posesFromSuperSourceRecord(stored as never)).toEqual({ ok: false, error: NO_SUPERSOURCE_BOX });
  });

  it('names the failure as the user sees it', () => {
    expect(NO_SUPERSOURCE_BOX).toBe('Preset does not contain a SuperSource box');
  });
});
