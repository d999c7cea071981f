#pragma once
// Plays a macro's ops onto a layout the way a switcher would, stopping at each sleep, so tests can
// compare what the macro shows with what a recall sends.
#include <cstddef>
#include <vector>

#include "macro/macro_ops.h"
#include "model/box_state.h"

namespace orvanta::daemon::macro::testing {

struct ReplayedFrame {
  std::size_t switcher_frame = 0;  // switcher frames slept before these ops
  SuperSourceBoxes boxes;          // the layout once the frame's ops have run
  std::vector<MacroOp> ops;        // the ops of this frame (no sleeps)
  // A mask flag written that disagrees with the crops, or an op for another engine.
  bool inconsistent = false;
};

inline void set_field(BoxState& box, const MacroOp& op) {
  switch (op.kind) {
    case OpKind::BoxEnable: box.enabled = op.value != 0; break;
    case OpKind::BoxInput: box.source = op.value; break;
    case OpKind::BoxX: box.x = op.value; break;
    case OpKind::BoxY: box.y = op.value; break;
    case OpKind::BoxSize: box.size = op.value; break;
    case OpKind::BoxMaskTop: box.crop_top = op.value; break;
    case OpKind::BoxMaskBottom: box.crop_bottom = op.value; break;
    case OpKind::BoxMaskLeft: box.crop_left = op.value; break;
    case OpKind::BoxMaskRight: box.crop_right = op.value; break;
    case OpKind::BoxMaskEnable:
    case OpKind::Sleep: break;
  }
}

// Frames are cut at every sleep; the first holds the ops before any sleep.
inline std::vector<ReplayedFrame> replay(const MacroOps& ops, SuperSourceBoxes boxes, int super_source) {
  std::vector<ReplayedFrame> frames(1);
  frames[0].boxes = boxes;
  std::vector<std::pair<int, int>> mask_flags;  // box, value written in the current frame
  const auto close_frame = [&] {
    for (const auto& [box, value] : mask_flags) {
      if ((value != 0) != boxes[box].cropped()) frames.back().inconsistent = true;
    }
    mask_flags.clear();
    frames.back().boxes = boxes;
  };
  for (const MacroOp& op : ops) {
    if (op.kind == OpKind::Sleep) {
      close_frame();
      ReplayedFrame next;
      next.switcher_frame = frames.back().switcher_frame + static_cast<std::size_t>(op.value);
      frames.push_back(next);
      continue;
    }
    if (op.super_source != super_source || op.box < 0 || op.box >= kBoxesPerSuperSource) frames.back().inconsistent = true;
    frames.back().ops.push_back(op);
    if (op.kind == OpKind::BoxMaskEnable) mask_flags.emplace_back(op.box, op.value);
    if (op.box >= 0 && op.box < kBoxesPerSuperSource) set_field(boxes[op.box], op);
  }
  close_frame();
  return frames;
}

}  // namespace orvanta::daemon::macro::testing
