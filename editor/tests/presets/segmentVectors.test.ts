// The segment cases the service's playback is tested against too (tests/daemon/recall): one box's
// move from the switcher's pose to the stage's, sampled at a time. A rule changed on one side only
// fails here or there.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { HALF_OUTPUT_HEIGHT, HALF_OUTPUT_WIDTH, type BoxPose } from '../../src/layout';
import { motionStateFromRecord, type IncomingMotionRecord } from '../../src/motion/record';
import { PREVIEW_HOLD_MS, previewFrame, previewTracks } from '../../src/presets/previewFrames';

interface SegmentCase {
  label: string;
  switcher: BoxPose;
  stage: BoxPose;
  motion: IncomingMotionRecord;
  t: number;
  expected: BoxPose | { enabled: false };
}

const vectors = JSON.parse(readFileSync(new URL('../../../tests/vectors/segments.json', import.meta.url), 'utf8')) as {
  segments: SegmentCase[];
};

/** The uncropped box lies beyond an edge of the output, so nothing of it is seen. */
function outsideOutput(pose: BoxPose): boolean {
  const halfWidth = (HALF_OUTPUT_WIDTH * pose.size) / 1000;
  const halfHeight = (HALF_OUTPUT_HEIGHT * pose.size) / 1000;
  return (
    pose.x - halfWidth >= HALF_OUTPUT_WIDTH ||
    pose.x + halfWidth <= -HALF_OUTPUT_WIDTH ||
    pose.y - halfHeight >= HALF_OUTPUT_HEIGHT ||
    pose.y + halfHeight <= -HALF_OUTPUT_HEIGHT
  );
}

describe('the shared segment vectors', () => {
  it('hold cases', () => {
    expect(vectors.segments.length).toBeGreaterThan(0);
  });

  it.each(vectors.segments.map((c) => [c.label, c.t, c] as const))('%s at %f ms', (_label, _t, c) => {
    const motion = motionStateFromRecord(c.motion, [c.stage]);
    if (!motion.ok) throw new Error(motion.error);
    const tracks = previewTracks([c.switcher], [c.stage], motion.value);
    // The preview holds the switcher's picture before the move starts; the cases count from the move.
    const drawn = previewFrame(tracks, motion.value.transitionDurationMs, PREVIEW_HOLD_MS + c.t).boxes[0]!;
    if (c.expected.enabled) {
      expect(drawn.shown).toBe(true);
      const { enabled: _enabled, ...geometry } = drawn.pose;
      const { enabled: _expectedEnabled, ...expectedGeometry } = c.expected as BoxPose;
      expect(geometry).toEqual(expectedGeometry);
    } else {
      expect(!drawn.shown || outsideOutput(drawn.pose), `drawn at ${JSON.stringify(drawn.pose)}`).toBe(true);
    }
  });
});
