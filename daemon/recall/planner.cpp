/*
 * Plans how each box gets from its current state to a preset's, then answers what the boxes look
 * like at a given time. `plan_recall` makes one track per box, choosing an action and working out
 * any off-stage poses once. Sampling then only reads the plan, so times may be asked for in any
 * order and repeated. Each track runs in its own window of delay plus length, while the plan ends
 * when the last window or the master duration does.
 */
#include "recall/planner.h"

#include <algorithm>

namespace orvanta::daemon::recall {

using namespace motion;

namespace {

// The order of the tests matters: once the enter and exit cases are gone, both boxes are either on
// or off, so testing `from` alone settles which.
BoxAction choose_action(const BoxState& from, const BoxState& to, const BoxMotion& motion) {
  if (from == to) return BoxAction::Unchanged;
  if (!from.enabled && to.enabled) return BoxAction::Enter;
  if (from.enabled && !to.enabled) return BoxAction::Exit;
  if (!from.enabled) return BoxAction::Update;
  if (from.source == to.source) return BoxAction::Move;
  return motion.source_transition == SourceTransition::HideCut ? BoxAction::HideCut : BoxAction::Cut;
}

BoxTrack plan_box(const BoxState& from, const BoxState& to, const BoxMotion& motion) {
  BoxTrack track;
  track.action = choose_action(from, to, motion);
  track.start = from;
  track.target = to;
  track.delay_ms = motion.delay_ms;
  track.length_ms = motion.duration_ms;
  track.easing = motion.easing;
  track.cut_point = motion.cut_point;
  const bool leaves = track.action == BoxAction::Exit || track.action == BoxAction::HideCut;
  const bool arrives = track.action == BoxAction::Enter || track.action == BoxAction::HideCut;
  // A box leaves from where it is now but arrives relative to its target, so a hide-cut may use
  // different edges and sizes for the two halves.
  if (leaves) track.departure = offStagePose(pose_of(from), motion.exit_behavior, motion.exit_scale_to_zero);
  if (arrives) track.arrival = offStagePose(pose_of(to), motion.entry_behavior, motion.entry_scale_from_zero);
  return track;
}

}  // namespace

std::string_view action_name(BoxAction action) {
  switch (action) {
    case BoxAction::Unchanged: return "unchanged";
    case BoxAction::Enter: return "enter";
    case BoxAction::Exit: return "exit";
    case BoxAction::Move: return "move";
    case BoxAction::Cut: return "cut";
    case BoxAction::HideCut: return "hide-cut";
    case BoxAction::Update: return "update";
  }
  return "unchanged";
}

// With a delay of 200 and a length of 400, an elapsed time of 300 gives 0.25. A window without
// length jumps from 0 to 1 at its delay, which also avoids dividing by zero.
double BoxTrack::progress_at(double elapsed_ms) const {
  if (length_ms <= 0) return elapsed_ms >= delay_ms ? 1.0 : 0.0;
  return std::clamp((elapsed_ms - delay_ms) / length_ms, 0.0, 1.0);
}

BoxState BoxTrack::sample(double elapsed_ms) const {
  const double c = progress_at(elapsed_ms);
  // The finished box is the target itself, not a rounded pose; this is also what switches an
  // exiting box off.
  if (c >= 1.0) return target;
  const Pose from = pose_of(start);
  const Pose to = pose_of(target);
  switch (action) {
    case BoxAction::Unchanged:
    case BoxAction::Update:
      // A hidden box has nothing to show on the way; it takes its new settings when its window ends.
      return start;
    case BoxAction::Enter:
      // `interpolate` takes the on/off state from `to`, so the box is already on during its delay,
      // at its arrival side.
      return box_of(interpolate(arrival, to, easeProgress(c, easing)));
    case BoxAction::Exit:
      // Stays on, with its old input, until it has left the picture.
      return box_of(interpolate(from, departure, easeProgress(c, easing)));
    case BoxAction::Move:
      return box_of(interpolate(from, to, easeProgress(c, easing)));
    case BoxAction::Cut: {
      Pose pose = interpolate(from, to, easeProgress(c, easing));
      // The cut follows plain time, not eased progress: with a cut point of 0.5, the old input
      // shows at 0.49 and the new one from 0.5.
      pose.source = c < cut_point ? start.source : target.source;
      return box_of(pose);
    }
    case BoxAction::HideCut: {
      // Out with the old input in the first half of the window, back with the new one in the second;
      // the input switches while the box is off the picture.
      if (c <= 0.5) {
        // Each half is stretched to a full run of the easing: 0.25 of the window is halfway out,
        // 0.75 halfway back in.
        Pose pose = interpolate(from, departure, easeProgress(2.0 * c, easing));
        // True only at exactly 0.5, the end of the way out.
        if (c >= 0.5) pose.source = target.source;
        return box_of(pose);
      }
      return box_of(interpolate(arrival, to, easeProgress(2.0 * (c - 0.5), easing)));
    }
  }
  return target;
}

SuperSourceBoxes RecallPlan::start() const {
  SuperSourceBoxes boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = tracks[i].start;
  return boxes;
}

SuperSourceBoxes RecallPlan::target() const {
  SuperSourceBoxes boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = tracks[i].target;
  return boxes;
}

SuperSourceBoxes RecallPlan::sample(double elapsed_ms) const {
  if (elapsed_ms >= total_ms) return target();
  SuperSourceBoxes boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = tracks[i].sample(elapsed_ms);
  return boxes;
}

std::array<std::string_view, kBoxesPerSuperSource> RecallPlan::actions() const {
  std::array<std::string_view, kBoxesPerSuperSource> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = action_name(tracks[i].action);
  return names;
}

// The three inputs are matched by box index.
RecallPlan plan_recall(const SuperSourceBoxes& current, const SuperSourceBoxes& target,
                       const MotionSettings& motion) {
  RecallPlan plan;
  // A box window reaching past the master duration (possible in hand-written records) is played
  // to its end rather than cut short.
  plan.total_ms = motion.master_duration_ms;
  for (std::size_t i = 0; i < plan.tracks.size(); ++i) {
    plan.tracks[i] = plan_box(current[i], target[i], motion.boxes[i]);
    // A master duration of 1000 with a box delayed by 600 and lasting 700 gives a total of 1300.
    plan.total_ms = std::max(plan.total_ms, plan.tracks[i].delay_ms + plan.tracks[i].length_ms);
  }
  return plan;
}

}  // namespace orvanta::daemon::recall
