import { describe, expect, it } from 'vitest';
import { cropFromStage } from '../../../src/layout/stage/cropFromStage';
import { defaultGridSettings } from '../../../src/layout/grid';

describe('cropping from the stage', () => {
  const pose = () => ({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 0 } });
  const unlinked = { width: 16, height: 9, linked: false };
  const snapOn = { enabled: true, grid: defaultGridSettings() };

  it('does nothing past an uncropped edge', () => {
    expect(cropFromStage(pose(), unlinked, 'ml', { x: 250, y: 270 }, snapOn)).toBeNull();
    expect(cropFromStage(pose(), unlinked, 'mb', { x: 480, y: 400 }, snapOn)).toBeNull();
  });

  it('crops to the snapped pointer and shows the natural aspect while unlinked', () => {
    const crop = cropFromStage(pose(), unlinked, 'ml', { x: 350, y: 270 }, snapOn)!;
    expect(crop.pose).toEqual({ x: 0, y: 0, size: 400, crop: { top: 0, right: 0, bottom: 0, left: 6000 } });
    expect(crop.aspect).toEqual({ width: 13, height: 9 });
    expect(crop.guide).toEqual({ x: 360 });
  });

  it('follows the pointer exactly without snapping, and the bottom handle crops from below', () => {
    const crop = cropFromStage(pose(), unlinked, 'mb', { x: 0, y: 351 }, { ...snapOn, enabled: false })!;
    expect(crop.pose.crop.bottom).toBe(Math.round((378 - 351) * (18000 / 216)));
    expect(crop.guide).toEqual({ y: 351 });
  });

  it('keeps a linked ratio by cropping the other dimension', () => {
    const crop = cropFromStage(pose(), { width: 16, height: 9, linked: true }, 'mr', { x: 600, y: 270 }, snapOn)!;
    expect(crop.pose.crop.right).toBe(6000);
    expect(crop.pose.crop.top + crop.pose.crop.bottom).toBe(3375);
    expect(crop.aspect).toEqual({ width: 16, height: 9 });
  });
});
