import { describe, expect, it } from 'vitest';
import { boxRecordFromPose, defaultPoses, type BoxPose } from '../../src/layout';
import {
  BEHAVIORS,
  buildMotionRecord,
  defaultMotionState,
  EASINGS,
  MOTION_BOX_WITHOUT_LIVE,
  MOTION_WITHOUT_BOXES,
  motionStateFromRecord,
  SOURCE_TRANSITIONS,
  type IncomingMotionRecord,
  type MotionState,
} from '../../src/motion';
import { DEFAULT_MOTION, motionBox, motionRecord } from '../support/motionFixture.mjs';

describe('the choice tables', () => {
  it('offers the five easings in order with their exponents', () => {
    expect(EASINGS.map((e) => [e.label, e.name, e.exponent])).toEqual([
      ['Quadratic', 'ease-in-out-quadratic', 2],
      ['Bicubic', 'ease-in-out-cubic', 3],
      ['Quartic', 'ease-in-out-quartic', 4],
      ['Quintic', 'ease-in-out-quintic', 5],
      ['Linear', 'linear', null],
    ]);
  });

  it('offers the fifteen behaviours in order', () => {
    expect(BEHAVIORS.map((b) => b.name)).toEqual([
      'top-left',
      'top-centre',
      'top-right',
      'bottom-left',
      'bottom-centre',
      'bottom-right',
      'left-centre',
      'right-centre',
      'left',
      'right',
      'top',
      'bottom',
      'nearest-edge',
      'nearest-corner',
      'nearest-centre',
    ]);
    expect(BEHAVIORS.find((b) => b.name === 'nearest-centre')?.label).toBe('Nearest centre');
  });
});

describe('buildMotionRecord', () => {
  it('writes the defaults for every box', () => {
    const record = buildMotionRecord(defaultPoses(), defaultMotionState());
    expect(Object.keys(record)).toEqual(['masterDurationMs', 'boxes']);
    expect(record.masterDurationMs).toBe(DEFAULT_MOTION.masterDurationMs);
    expect(record.boxes).toHaveLength(4);
    record.boxes.forEach((box, i) => {
      expect(Object.keys(box)).toEqual([
        'entry',
        'live',
        'exit',
        'delayMs',
        'durationMs',
        'easing',
        'sourceTransition',
        'cutPoint',
        'entryBehavior',
        'exitBehavior',
        'entryScaleFromZero',
        'exitScaleToZero',
        'cropAspect',
      ]);
      expect(box.live.id).toBe(i);
      expect(box).toEqual(motionBox(box.live));
      expect(box.entry).not.toBe(box.live);
    });
  });

  it.each([
    [0.25, 0.75, 2000, 500, 1000],
    [0.333, 0.5, 1000, 333, 167],
    [0.5, 0.25, 1000, 500, 0],
    [0.0025, 1, 1000, 3, 998],
  ])('start %f and end %f over %i ms give delay %i and duration %i', (start, end, duration, delayMs, durationMs) => {
    const motion = defaultMotionState();
    motion.transitionDurationMs = duration;
    motion.transitionStarts[1] = start;
    motion.transitionEnds[1] = end;
    const box = buildMotionRecord(defaultPoses(), motion).boxes[1]!;
    expect([box.delayMs, box.durationMs]).toEqual([delayMs, durationMs]);
  });

  it('writes the duration as held', () => {
    const motion = defaultMotionState();
    motion.transitionDurationMs = 1234.5;
    expect(buildMotionRecord(defaultPoses(), motion).masterDurationMs).toBe(1234.5);
  });
});

describe('motionStateFromRecord', () => {
  const poses = defaultPoses();

  function read(record: IncomingMotionRecord | null | undefined, layout: BoxPose[] = poses): MotionState {
    const result = motionStateFromRecord(record, layout);
    if (!result.ok) throw new Error(result.error);
    return result.value;
  }

  it('reads back what buildMotionRecord wrote', () => {
    const motion = defaultMotionState();
    motion.transitionDurationMs = 2000;
    motion.transitionStarts = [0, 0.25, 0.5, 0.1];
    motion.transitionEnds = [1, 0.75, 0.5, 0.9];
    motion.transitionEasings = ['linear', 'ease-in-out-quintic', 'ease-in-out-cubic', 'ease-in-out-quadratic'];
    motion.entryBehaviors = ['left', 'right', 'top', 'nearest-corner'];
    motion.exitScaleToZero = [true, false, true, false];
    motion.sourceTransitions = ['hide-cut', 'cut-midpoint', 'hide-cut', 'cut-midpoint'];
    motion.cropAspectWidths = [1, 4, 16, 21];
    motion.cropAspectHeights = [1, 3, 9, 9];
    motion.cropAspectLinked = [true, true, false, false];
    expect(read(JSON.parse(JSON.stringify(buildMotionRecord(poses, motion))))).toEqual(motion);
  });

  it.each([
    ['delay 250 and duration 500 of 1000', { masterDurationMs: 1000, boxes: [{ live: { id: 0 }, delayMs: 250, durationMs: 500 }] }, 0.25, 0.75],
    ['no delay or duration', { masterDurationMs: 1000, boxes: [{ live: { id: 0 } }] }, 0, 1],
    ['null members take the defaults', { masterDurationMs: null, boxes: [{ live: { id: 0 }, delayMs: null, durationMs: null }] }, 0, 1],
    ['a zero duration divides by one', { masterDurationMs: 0, boxes: [{ live: { id: 0 }, delayMs: 0, durationMs: 0 }] }, 0, 0],
  ])('%s', (_name, record, start, end) => {
    const state = read(record);
    expect([state.transitionStarts[0], state.transitionEnds[0]]).toEqual([start, end]);
  });

  it('matches entries to boxes by their live id, the last one winning', () => {
    const state = read({
      masterDurationMs: 1000,
      boxes: [
        { live: { id: 2 }, easing: 'linear' },
        { live: { id: 0 }, easing: 'ease-in-out-quartic' },
        { live: { id: 2 }, easing: 'ease-in-out-quintic' },
      ],
    });
    expect(state.transitionEasings).toEqual(['ease-in-out-quartic', 'ease-in-out-cubic', 'ease-in-out-quintic', 'ease-in-out-cubic']);
  });

  it('gives boxes without an entry the defaults and their natural crop aspect', () => {
    const cropped = defaultPoses();
    cropped[3]!.crop = { top: 0, right: 7000, bottom: 0, left: 7000 };
    const state = read({ masterDurationMs: 500, boxes: [{ live: { id: 0 }, cropAspect: { width: 4 } }] }, cropped);
    expect(state.cropAspectWidths).toEqual([4, 16, 16, 9]);
    expect(state.cropAspectHeights).toEqual([9, 9, 9, 9]);
    expect(state.cropAspectLinked).toEqual([false, false, false, false]);
    expect(state.entryBehaviors).toEqual(Array(4).fill('nearest-edge'));
    expect(state.sourceTransitions).toEqual(Array(4).fill('cut-midpoint'));
    expect(state.transitionDurationMs).toBe(500);
  });

  it('takes the defaults without a record at all, and from the default record', () => {
    expect(read(undefined)).toEqual(defaultMotionState());
    expect(read(null)).toEqual(defaultMotionState());
    expect(read(motionRecord(poses.map(boxRecordFromPose)))).toEqual(defaultMotionState());
  });

  // A show saved elsewhere or before may hold names this Editor does not offer; the service plays
  // them as the defaults, so they are shown as the defaults.
  it.each([
    ['an unknown easing', 'easing', 'ease-out-bounce', 'transitionEasings', 'ease-in-out-cubic'],
    ['an easing by its label', 'easing', 'Linear', 'transitionEasings', 'ease-in-out-cubic'],
    ['an empty easing', 'easing', '', 'transitionEasings', 'ease-in-out-cubic'],
    ['an easing that is no text', 'easing', 3, 'transitionEasings', 'ease-in-out-cubic'],
    ['an unknown source transition', 'sourceTransition', 'dissolve', 'sourceTransitions', 'cut-midpoint'],
    ['an unknown entry behaviour', 'entryBehavior', 'sideways', 'entryBehaviors', 'nearest-edge'],
    ['an entry behaviour by its label', 'entryBehavior', 'Top left', 'entryBehaviors', 'nearest-edge'],
    ['an unknown exit behaviour', 'exitBehavior', 'nearest', 'exitBehaviors', 'nearest-edge'],
  ] as const)('shows %s as the default', (_name, member, stored, stateMember, shown) => {
    const other = member === 'easing' ? { easing: 'linear' } : { easing: 'ease-in-out-quartic' };
    const state = read({
      masterDurationMs: 1000,
      boxes: [{ live: { id: 1 }, ...other, [member]: stored }],
    } as IncomingMotionRecord);
    expect(state[stateMember][1]).toBe(shown);
    expect(state[stateMember]).toEqual(defaultMotionState()[stateMember]);
    if (member !== 'easing') expect(state.transitionEasings[1]).toBe('ease-in-out-quartic');
  });

  it('keeps every name it offers', () => {
    for (const { name } of EASINGS) expect(read({ boxes: [{ live: { id: 0 }, easing: name }] }).transitionEasings[0]).toBe(name);
    for (const { name } of BEHAVIORS) {
      const state = read({ boxes: [{ live: { id: 0 }, entryBehavior: name, exitBehavior: name }] });
      expect([state.entryBehaviors[0], state.exitBehaviors[0]]).toEqual([name, name]);
    }
    for (const name of SOURCE_TRANSITIONS) {
      expect(read({ boxes: [{ live: { id: 0 }, sourceTransition: name }] }).sourceTransitions[0]).toBe(name);
    }
  });

  it.each([
    ['no boxes', { masterDurationMs: 1000 }, MOTION_WITHOUT_BOXES],
    ['an entry without live', { masterDurationMs: 1000, boxes: [{ live: { id: 0 } }, { delayMs: 3 }] }, MOTION_BOX_WITHOUT_LIVE],
    ['a null entry', { boxes: [null] }, MOTION_BOX_WITHOUT_LIVE],
  ])('cannot read a record with %s', (_name, record, message) => {
    expect(motionStateFromRecord(record as IncomingMotionRecord, poses)).toEqual({ ok: false, error: message });
  });
});
