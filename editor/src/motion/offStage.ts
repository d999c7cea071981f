import { visibleCentre } from '../layout/geometry';
import type { BoxPose } from '../layout/types';
import { HALF_OUTPUT_HEIGHT, HALF_OUTPUT_WIDTH, SIZE_RANGE } from '../layout/units';
import { deepCopy } from '../util/clone';
import { DEFAULT_BEHAVIOR } from './names';

/**
 * Where a box comes in from or leaves to. The positions put the uncropped box just outside the
 * output, touching its edge; they follow the pose's own size even when the result is shrunk.
 */
export function offStagePose(pose: BoxPose, behavior: string, scaleToSmallest: boolean): BoxPose {
  const reach = 1 + pose.size / 1000;
  const L = -HALF_OUTPUT_WIDTH * reach;
  const R = -L;
  const T = HALF_OUTPUT_HEIGHT * reach;
  const B = -T;
  const centre = visibleCentre(pose);
  const side = centre.x < 0 ? L : R;
  const topOrBottom = centre.y < 0 ? B : T;
  const mostlySideways = Math.abs(centre.x / HALF_OUTPUT_WIDTH) > Math.abs(centre.y / HALF_OUTPUT_HEIGHT);

  const positions: Record<string, [number, number]> = {
    'top-left': [L, T],
    'top-centre': [0, T],
    'top-right': [R, T],
    'bottom-left': [L, B],
    'bottom-centre': [0, B],
    'bottom-right': [R, B],
    'left-centre': [L, 0],
    'right-centre': [R, 0],
    left: [L, pose.y],
    right: [R, pose.y],
    top: [pose.x, T],
    bottom: [pose.x, B],
    'nearest-edge': mostlySideways ? [side, pose.y] : [pose.x, topOrBottom],
    'nearest-corner': [side, topOrBottom],
    'nearest-centre': mostlySideways ? [side, 0] : [0, topOrBottom],
  };
  // A name this Editor does not know moves like the default behaviour, as an unknown easing does.
  const [x, y] = positions[Object.hasOwn(positions, behavior) ? behavior : DEFAULT_BEHAVIOR]!;
  const result = deepCopy(pose);
  result.x = x;
  result.y = y;
  if (scaleToSmallest) result.size = SIZE_RANGE.min;
  return result;
}
