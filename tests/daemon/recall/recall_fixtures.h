#pragma once
// Boxes and motion that the recall tests build their plans from.
#include "recall/planner.h"

namespace orvanta::daemon::recall::fixtures {

inline BoxState box(bool enabled, int source, int x, int y, int size) {
  BoxState b;
  b.enabled = enabled;
  b.source = source;
  b.x = x;
  b.y = y;
  b.size = size;
  return b;
}

// Four boxes off, on inputs 1 to 4.
inline SuperSourceBoxes all_off() {
  SuperSourceBoxes boxes;
  for (int i = 0; i < 4; ++i) boxes[i] = box(false, i + 1, 0, 0, 400);
  return boxes;
}

// Every box eases linearly over the whole recall.
inline motion::MotionSettings linear_motion(double master_ms = 1000) {
  motion::MotionSettings motion;
  motion.master_duration_ms = master_ms;
  for (auto& b : motion.boxes) {
    b.easing = motion::Easing::Linear;
    b.duration_ms = master_ms;
  }
  return motion;
}

}  // namespace orvanta::daemon::recall::fixtures
