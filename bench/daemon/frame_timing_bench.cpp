// How far the frames of a 60 Hz recall land from their ideal times (start + k/60 s), playing a move
// that changes every box on every frame into the mock switcher. Target: p99 under 2 ms, no frame
// skipped.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "bench_stats.h"
#include "temp_dir.h"
#include "recall/planner.h"
#include "recall/scheduler.h"
#include "switcher/mock_switcher.h"

namespace {

using namespace orvanta::daemon;
using Clock = std::chrono::steady_clock;

SuperSourceBoxes corner_layout(int sign) {
  SuperSourceBoxes boxes{};
  for (int i = 0; i < kBoxesPerSuperSource; ++i) {
    auto& b = boxes[static_cast<size_t>(i)];
    b.enabled = true;
    b.source = i + 1;
    b.x = sign * (1200 - 300 * i);
    b.y = sign * (700 - 200 * i);
    b.size = sign > 0 ? 300 : 900;
  }
  return boxes;
}

}  // namespace

int main() {
  constexpr int kRate = 60;
  constexpr int kRuns = 5;
  constexpr double kMoveMs = 3000;
  // Declared first, so the folder goes only after what uses it.
  const orvanta::testing::TempDir folder("orvanta-bench");
  const std::filesystem::path& dir = folder.path();
  MockSwitcher mock(
      dir / "mock.json", [](const std::string&) {}, 1);
  recall::RecallCoordinator coordinator;
  motion::MotionSettings motion;
  motion.master_duration_ms = kMoveMs;
  for (auto& b : motion.boxes) {
    b.duration_ms = kMoveMs;
    b.easing = motion::Easing::Linear;
  }

  std::vector<double> deviations;
  std::size_t skipped = 0, delivered = 0, expected = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto from = corner_layout(run % 2 ? -1 : 1);
    const auto to = corner_layout(run % 2 ? 1 : -1);
    const auto plan = recall::plan_recall(from, to, motion);
    const auto schedule = recall::make_schedule(plan.total_ms, kRate);
    // Frame 0 shows the start itself, so it has nothing to send.
    expected += schedule.final_frame;
    std::vector<std::pair<std::size_t, Clock::time_point>> times;
    times.reserve(schedule.final_frame + 1);
    const auto start = Clock::now();
    const auto report = coordinator.run(0, plan, kRate, [&](std::size_t frame, bool, int engine, const FrameChanges& changes) {
      times.emplace_back(frame, Clock::now());
      return mock.apply_frame(engine, changes);
    });
    skipped += report.frames_skipped;
    delivered += report.frames_delivered;
    for (const auto& [frame, at] : times) {
      deviations.push_back(std::chrono::duration<double, std::milli>(at - (start + schedule.offset(frame))).count());
    }
  }
  const auto s = orvanta::bench::summarize(deviations);
  std::printf("Frame timing of a %d Hz recall (%d runs of %.0f ms, every box changing every frame)\n", kRate, kRuns,
              kMoveMs);
  std::printf("%10s %10s %10s %10s %10s %10s\n", "frames", "delivered", "skipped", "p50 ms", "p99 ms", "max ms");
  std::printf("%10zu %10zu %10zu %10.3f %10.3f %10.3f\n", expected, delivered, skipped, s.p50, s.p99, s.max);
  const bool met = s.p99 < 2.0 && skipped == 0 && delivered == expected;
  if (!met) std::printf("target missed: p99 under 2 ms with every frame delivered\n");
  return met ? 0 : 1;
}
