// The motion cases the service's playback is tested against too (tests/daemon/motion): a rule changed
// on one side only fails here or there.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { BoxPose } from '../../src/layout';
import { easeProgress, offStagePose } from '../../src/motion';

interface OffStageCase {
  label: string;
  pose: BoxPose;
  behavior: string;
  scaleToMinimum: boolean;
  expected: { x: number; y: number; size: number };
}

interface EasingCase {
  easing: string;
  progress: number;
  expected: number;
}

const vectors = JSON.parse(readFileSync(new URL('../../../tests/vectors/motion.json', import.meta.url), 'utf8')) as {
  offStage: OffStageCase[];
  easing: EasingCase[];
};

describe('the shared motion vectors', () => {
  it('hold cases', () => {
    expect(vectors.offStage.length).toBeGreaterThan(0);
    expect(vectors.easing.length).toBeGreaterThan(0);
  });

  it.each(vectors.offStage.map((c) => [c.label, c] as const))('offStagePose: %s', (_label, c) => {
    const result = offStagePose(c.pose, c.behavior, c.scaleToMinimum);
    expect(result.x).toBeCloseTo(c.expected.x, 9);
    expect(result.y).toBeCloseTo(c.expected.y, 9);
    expect(result.size).toBe(c.expected.size);
    expect(result.enabled).toBe(c.pose.enabled);
    expect(result.source).toBe(c.pose.source);
    expect(result.crop).toEqual(c.pose.crop);
  });

  it.each(vectors.easing.map((c) => [c.easing, c.progress, c] as const))('easeProgress: "%s" at %f', (_e, _p, c) => {
    expect(easeProgress(c.progress, c.easing)).toBeCloseTo(c.expected, 12);
  });
});
