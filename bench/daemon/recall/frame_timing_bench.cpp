// Plays recalls through the real coordinator on the monotonic clock and prints, per frame rate, how
// late each frame reached the sink against its ideal time start + k/Hz (p50/p99/max) and how many
// frames were skipped. Target: p99 under 2 ms, nothing skipped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "recall/scheduler.h"

namespace recall = orvanta::daemon::recall;
using recall::Clock;

namespace {

// Only x and size differ between the two layouts in what is set here. With linear easing and every
// box given the full duration, x covers 8000 units at a steady pace, about 44 a frame over 3000 ms
// at 60 Hz.
recall::RecallPlan four_box_sweep(double duration_ms) {
  orvanta::daemon::SuperSourceBoxes current;
  orvanta::daemon::SuperSourceBoxes target;
  for (int i = 0; i < 4; ++i) {
    current[i].enabled = target[i].enabled = true;
    current[i].source = target[i].source = i + 1;
    current[i].x = -4000;
    target[i].x = 4000;
    target[i].size = 900;
  }
  orvanta::daemon::motion::MotionSettings motion;
  motion.master_duration_ms = duration_ms;
  for (auto& box : motion.boxes) {
    box.duration_ms = duration_ms;
    box.easing = orvanta::daemon::motion::Easing::Linear;
  }
  return recall::plan_recall(current, target, motion);
}

// Takes the value at the nearest rank, without interpolating: 101 values at 0.99 give index 99,
// the second largest, while 11 values give index 10, the maximum. The vector is a copy, so sorting
// leaves the caller's order alone.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main() {
  constexpr double kDurationMs = 3000;
  std::printf("%-8s %-8s %-8s %-8s %-12s %-12s %-12s\n", "rate", "frames", "sent", "skipped", "p50 (ms)",
              "p99 (ms)", "max (ms)");
  bool on_target = true;
  for (int hz : {30, 50, 60}) {
    const recall::RecallPlan plan = four_box_sweep(kDurationMs);
    const recall::FrameSchedule schedule = recall::make_schedule(plan.total_ms, hz);
    std::vector<std::pair<std::size_t, Clock::time_point>> arrivals;
    // final_frame is an index counted from 0, hence the + 1. Reserving up front keeps a
    // reallocation out of the timed callback.
    arrivals.reserve(schedule.final_frame + 1);
    recall::RecallCoordinator coordinator;
    // Read before run is called, so whatever run does ahead of its first frame counts as lateness.
    const Clock::time_point start = Clock::now();
    const recall::PlaybackReport report =
        coordinator.run(0, plan, hz, [&](std::size_t frame, bool, int, const orvanta::daemon::FrameChanges&) {
          arrivals.emplace_back(frame, Clock::now());
          return orvanta::success();
        });
    std::vector<double> late_ms;
    for (const auto& [frame, at] : arrivals) {
      // Looked up by frame number, not by position in arrivals, so a skipped frame does not shift
      // the ones after it. Frame 30 at 60 Hz is due at 500 ms; arriving at 500.4 ms makes it 0.4
      // late.
      late_ms.push_back(std::chrono::duration<double, std::milli>(at - (start + schedule.offset(frame))).count());
    }
    const double p99 = percentile(late_ms, 0.99);
    // A skipped frame leaves no sample in late_ms, so p99 alone would not reveal it. One missed
    // rate keeps the result false for the rest.
    on_target = on_target && p99 < 2.0 && report.frames_skipped == 0;
    std::printf("%-8d %-8zu %-8zu %-8zu %-12.3f %-12.3f %-12.3f\n", hz, schedule.final_frame + 1,
                report.frames_delivered, report.frames_skipped, percentile(late_ms, 0.5), p99,
                late_ms.empty() ? 0.0 : *std::max_element(late_ms.begin(), late_ms.end()));
  }
  // The verdict is only printed: the exit status is 0 either way.
  std::printf("target (p99 < 2 ms, none skipped): %s\n", on_target ? "met" : "MISSED");
  return 0;
}
