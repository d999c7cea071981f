// The motion record a box has until it is edited, read from the one file every test folder of the
// project takes it from, so that a changed default is written in one place.
import { readFileSync } from 'node:fs';

const FIXTURE = new URL('../../../tests/vectors/default-box-motion.json', import.meta.url);

const { masterDurationMs, box } = JSON.parse(readFileSync(FIXTURE, 'utf8'));

export const DEFAULT_MOTION = Object.freeze({ masterDurationMs, box: Object.freeze(box) });

/** One entry of `motion.boxes`: the defaults with `changes` over them, `live` as all three poses. */
export function motionBox(live, changes = {}) {
  return { entry: live, live, exit: live, ...structuredClone(box), ...changes };
}

/** A whole `motion` member: every box with the defaults and `changes`, the master as long as a box. */
export function motionRecord(lives, changes = {}) {
  return {
    masterDurationMs: changes.durationMs ?? masterDurationMs,
    boxes: lives.map((live) => motionBox(live, changes)),
  };
}
