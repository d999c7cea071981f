import { describe, expect, it } from 'vitest';
import { createEditorStore, lockAspect, setCrop, toggleAspectLink } from '../../src/state';

const crop = (left: number, right: number, top = 0, bottom = 0) => ({ top, right, bottom, left });

describe('aspect editing through the store', () => {
  it('locks 1:1, then unlinking shows the natural 9 and 9, all as history steps', () => {
    const store = createEditorStore();
    lockAspect(store, { width: 1, height: 1 });
    const s = store.getState();
    expect(s.poses[0]!.crop).toEqual(crop(7000, 7000));
    expect(s.flags.stageEdited).toBe(true);
    toggleAspectLink(store);
    expect([s.motion.cropAspectWidths[0], s.motion.cropAspectHeights[0], s.motion.cropAspectLinked[0]]).toEqual([9, 9, false]);
    expect(s.history.undoStack).toHaveLength(2);
  });

  it('typing 4 into the width of an uncropped box links it at 4:9', () => {
    const store = createEditorStore();
    lockAspect(store, { width: 4 });
    expect(store.getState().poses[0]!.crop).toEqual(crop(12000, 12000));
  });

  it('an unlinked crop value only changes that crop, and the aspect fields follow', () => {
    const store = createEditorStore();
    setCrop(store, 'right', 8000, true);
    const s = store.getState();
    expect(s.poses[0]!).toMatchObject({ size: 400, x: 0, crop: crop(0, 8000) });
    expect(s.motion.cropAspectWidths[0]).toBe(12);
  });
});
