#pragma once
// Turns (the engine's current boxes, the target layout, the motion settings) into one track per box.
// Pure: the same inputs always give the same frames, and sampling a plan has no side effects.
#include <array>
#include <string_view>

#include "model/box_state.h"
#include "motion/motion.h"
#include "motion/pose.h"

namespace orvanta::daemon::recall {

// What a recall does to one box; its name is the box's entry in the answer's `plan.actions`.
enum class BoxAction {
  Unchanged,  // "unchanged": current and target are the same
  Enter,      // "enter": switched on; comes in from its entry position
  Exit,       // "exit": switched off; leaves to its exit position first
  Move,       // "move": on at both ends with the same input; position, size or crops change
  Cut,        // "cut": on at both ends, the input changes at the cut point (moving too if needed)
  HideCut,    // "hide-cut": on at both ends, leaves with the old input and returns with the new one
  Update,     // "update": off at both ends; its hidden settings are set at the end of its window
};

std::string_view action_name(BoxAction action);

struct BoxTrack {
  BoxAction action = BoxAction::Unchanged;
  BoxState start;   // the box as the recall found it
  BoxState target;  // the box as the recall leaves it
  double delay_ms = 0;
  double length_ms = 0;
  motion::Easing easing = motion::Easing::Cubic;
  double cut_point = 0.5;
  motion::Pose departure;  // Exit, HideCut: where the box leaves to (with its old input)
  motion::Pose arrival;    // Enter, HideCut: where the box comes in from (with its new input)

  // The box's own progress through its window at elapsed time t, 0..1 (a zero-length window jumps
  // from 0 to 1 at its delay).
  double progress_at(double elapsed_ms) const;
  BoxState sample(double elapsed_ms) const;
};

struct RecallPlan {
  std::array<BoxTrack, kBoxesPerSuperSource> tracks{};
  // The whole move: the master duration, or the end of the latest box window when that is later.
  double total_ms = 0;

  SuperSourceBoxes start() const;
  SuperSourceBoxes target() const;
  // The boxes at elapsed time t; from total_ms on, exactly the target.
  SuperSourceBoxes sample(double elapsed_ms) const;
  std::array<std::string_view, kBoxesPerSuperSource> actions() const;
};

RecallPlan plan_recall(const SuperSourceBoxes& current, const SuperSourceBoxes& target,
                       const motion::MotionSettings& motion);

}  // namespace orvanta::daemon::recall
