import type { BoxPose, BoxRecord, IncomingBoxRecord, SuperSourceRecord } from './types';
import { deepCopy } from '../util/clone';
import { fail, ok, type Result } from '../util/result';

export const BOX_COUNT = 4;

export function defaultPose(): BoxPose {
  return { enabled: false, source: 0, x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 0 } };
}

/** The layout at start: box 1 shown, box n on input n. */
export function defaultPoses(): BoxPose[] {
  return Array.from({ length: BOX_COUNT }, (_, index) => ({ ...defaultPose(), enabled: index === 0, source: index + 1 }));
}

export function boxRecordFromPose(pose: BoxPose, index: number): BoxRecord {
  return {
    id: index,
    enabled: pose.enabled,
    source: pose.source,
    x: pose.x,
    y: pose.y,
    size: pose.size,
    cropTop: pose.crop.top,
    cropRight: pose.crop.right,
    cropBottom: pose.crop.bottom,
    cropLeft: pose.crop.left,
  };
}

export function poseFromBoxRecord(record: IncomingBoxRecord): BoxPose {
  const crop = record.crop
    ? deepCopy(record.crop)
    : {
        top: record.cropTop as number,
        right: record.cropRight as number,
        bottom: record.cropBottom as number,
        left: record.cropLeft as number,
      };
  return {
    enabled: record.enabled as boolean,
    source: record.source as number,
    x: record.x as number,
    y: record.y as number,
    size: record.size as number,
    crop,
  };
}

export function buildSuperSourceRecord(poses: readonly BoxPose[]): SuperSourceRecord {
  return { id: 0, boxes: poses.map((pose, index) => boxRecordFromPose(pose, index)) };
}

export const NO_SUPERSOURCE_BOX = 'Preset does not contain a SuperSource box';

/** Boxes in id order (a missing id counts as 0; the sort is stable, so equal ids keep their order). */
export function posesFromSuperSourceRecord(record: { id?: number; boxes?: readonly IncomingBoxRecord[] } | null | undefined): Result<BoxPose[]> {
  const boxes: readonly IncomingBoxRecord[] = Array.isArray(record?.boxes) ? record.boxes : [];
  if (boxes.length === 0) return fail(NO_SUPERSOURCE_BOX);
  const ordered = [...boxes].sort((a, b) => (a.id ?? 0) - (b.id ?? 0));
  return ok(ordered.map(poseFromBoxRecord));
}
