/*
 * Plays single macro ops onto a box and checks a whole op list against the engines a switcher has.
 * The check is meant to come first: apply_macro_op looks only at an op's kind and value, so its
 * caller must already have picked the right box.
 */
#include "switcher/macro_playback.h"

namespace orvanta::daemon {

void apply_macro_op(ReportedBox& box, const macro::MacroOp& op) {
  using macro::OpKind;
  BoxState& state = box.state;
  SwitcherCrop& crop = box.crop;
  switch (op.kind) {
    case OpKind::BoxEnable: state.enabled = op.value != 0; break;
    case OpKind::BoxInput: state.source = op.value; break;
    case OpKind::BoxX: state.x = op.value; break;
    case OpKind::BoxY: state.y = op.value; break;
    case OpKind::BoxSize: state.size = op.value; break;
    case OpKind::BoxMaskEnable: crop.cropped = op.value != 0; break;
    case OpKind::BoxMaskTop: crop.top = op.value; break;
    case OpKind::BoxMaskBottom: crop.bottom = op.value; break;
    case OpKind::BoxMaskLeft: crop.left = op.value; break;
    case OpKind::BoxMaskRight: crop.right = op.value; break;
    case OpKind::Sleep: return;
  }
  // The kept crop goes through the box limits along with the position and size, even while the
  // flag is off, so turning the flag on later brings up values already in range.
  BoxState kept = state;
  kept.crop_top = crop.top;
  kept.crop_bottom = crop.bottom;
  kept.crop_left = crop.left;
  kept.crop_right = crop.right;
  kept = within_box_limits(kept);
  crop = {crop.cropped, kept.crop_top, kept.crop_bottom, kept.crop_left, kept.crop_right};
  state = kept;
  // With the flag off the box shows no crop, while the numbers stay in crop for a later
  // BoxMaskEnable.
  if (!crop.cropped) state.crop_top = state.crop_bottom = state.crop_left = state.crop_right = 0;
}

std::string macro_ops_misfit(const macro::MacroOps& ops, int engine_count) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const macro::MacroOp& op = ops[i];
    // A sleep names no box, but it still counts as a step in the message.
    if (op.kind == macro::OpKind::Sleep) continue;
    const std::string step = "Step " + std::to_string(i + 1) + " of the macro";
    if (op.super_source < 0 || op.super_source >= engine_count) {
      return step + " moves a box of SuperSource " + std::to_string(op.super_source + 1) + ", which this switcher does not have.";
    }
    if (op.box < 0 || op.box >= kBoxesPerSuperSource) return step + " names box " + std::to_string(op.box + 1) + ", which does not exist.";
  }
  return {};
}

}  // namespace orvanta::daemon
