// Frame delivery to a switcher on loopback at 60 Hz: the real AtemSwitcher against the test fake,
// every box moving on every frame, one recall per engine played through the recall coordinator
// (started together on both engines for 8 boxes), as the service plays them. Per configuration:
// packets per frame (target 1.00), how far each frame's arrival at the switcher lies from its
// ideal time (p50/p99/max), and bytes per frame on the wire against the commands' own bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "fake_switcher.h"
#include "recall/planner.h"
#include "recall/scheduler.h"
#include "switcher/atem/atem_switcher.h"

using namespace orvanta::daemon;
using namespace orvanta::daemon::atem;
using namespace std::chrono;

namespace {

constexpr int kRateHz = 60;
constexpr int kFrames = 600;  // 10 s
constexpr double kMoveMs = kFrames * 1000.0 / kRateHz;
constexpr int kStartX = -300;  // frame k puts every box at x = kStartX + k, so each packet names its frame
constexpr std::size_t kCommandBytes = 32;

struct Row {
  const char* name;
  int engines;
  double packets_per_frame = 0;
  double p50_us = 0, p99_us = 0, max_us = 0;
  double bytes_per_frame = 0;
  double command_bytes_per_frame = 0;
  double ack_p99_us = 0, ack_max_us = 0;
  int frames_seen = 0;
  int ticks = 0;
};

recall::RecallPlan sweep(const SuperSourceBoxes& start) {
  SuperSourceBoxes from = start;
  SuperSourceBoxes to = start;
  for (int b = 0; b < kBoxesPerSuperSource; ++b) {
    from[b].x = kStartX;
    from[b].y = 0;
    to[b].x = kStartX + kFrames;
    to[b].y = -kFrames;
  }
  motion::MotionSettings motion;
  motion.master_duration_ms = kMoveMs;
  for (auto& b : motion.boxes) {
    b.duration_ms = kMoveMs;
    b.easing = motion::Easing::Linear;
  }
  return recall::plan_recall(from, to, motion);
}

bool run(Row& row) {
  testing::FakeSwitcher fake("constellation-v8.2.3.data");
  AtemSwitcher atem("127.0.0.1", fake.port(), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  if (!testing::eventually([&] { return atem.status().connection == "connected"; })) return false;

  // Every engine's boxes start where the sweep starts, so that frame 0 has nothing to send.
  std::vector<recall::RecallPlan> plans;
  for (int e = 0; e < row.engines; ++e) {
    plans.push_back(sweep(*atem.boxes(e)));
    FrameChanges first;
    for (int b = 0; b < kBoxesPerSuperSource; ++b) first.push_back({b, plans.back().start()[b]});
    (void)atem.apply_frame(e, first);
    (void)atem.wait_frames_delivered(e, steady_clock::now() + seconds(2));
  }
  fake.with_core([](auto& c) {
    c.frames.clear();
    c.ack_delays.clear();
    return 0;
  });

  // The same batching the service gives its recalls on a real switcher.
  int ticks = 0;
  recall::RecallCoordinator coordinator([&]() -> std::function<void()> {
    ++ticks;
    atem.hold_frames();
    return [&] { atem.release_frames(); };
  });
  const recall::FrameSink sink = [&](std::size_t, bool, int engine, const FrameChanges& changes) {
    return atem.apply_frame(engine, changes);
  };
  // The clock starts as the first recall is planned: the frames' ideal times count from there, not
  // from the moment its thread was asked for.
  std::mutex origin_mutex;
  std::optional<steady_clock::time_point> planned;
  std::vector<std::future<orvanta::Result<recall::PlaybackReport>>> recalls;
  for (int e = 0; e < row.engines; ++e)
    recalls.push_back(std::async(std::launch::async, [&, e] {
      return coordinator.run_planned(
          e,
          [&, e](recall::RecallCoordinator::PlanUse) -> orvanta::Result<recall::RecallPlan> {
            std::lock_guard guard(origin_mutex);
            if (!planned) planned = steady_clock::now();
            return plans[e];
          },
          kRateHz, sink);
    }));
  bool played = true;
  for (auto& r : recalls) {
    const auto report = r.get();
    if (!report) {
      std::fprintf(stderr, "A recall failed: %s\n", report.error().c_str());
      played = false;
    }
  }
  if (!played) return false;
  const auto origin = *planned;
  (void)atem.wait_frames_delivered(0, steady_clock::now() + seconds(2));
  std::this_thread::sleep_for(milliseconds(200));

  const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / kRateHz));
  const auto frames = fake.with_core([](auto& c) { return c.frames; });
  std::vector<double> deviation_us;
  std::size_t bytes = 0;
  std::size_t command_bytes = 0;
  std::vector<int> seen(kFrames + 1, 0);
  // The recall that set the clock going sent the first packet alone (the other joined at the next
  // tick): its frame numbers are the clock's ticks.
  const int lead = frames.empty() ? 0 : frames.front().commands.front().super_source;
  for (const auto& f : frames) {
    bytes += kHeaderSize + kCommandBytes * f.commands.size();
    command_bytes += kCommandBytes * f.commands.size();
    const auto own = std::find_if(f.commands.begin(), f.commands.end(), [&](const BoxCommand& c) { return c.super_source == lead; });
    if (own == f.commands.end()) continue;  // the joining recall's last frame, alone
    const int i = own->fields.x - kStartX;
    if (i < 1 || i > kFrames) continue;
    ++seen[i];
    deviation_us.push_back(static_cast<double>(duration_cast<microseconds>(f.at - (origin + period * i)).count()));
  }
  row.ticks = ticks;
  row.frames_seen = static_cast<int>(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }));
  row.packets_per_frame = ticks ? static_cast<double>(frames.size()) / ticks : 0;
  row.bytes_per_frame = ticks ? static_cast<double>(bytes) / ticks : 0;
  row.command_bytes_per_frame = ticks ? static_cast<double>(command_bytes) / ticks : 0;
  const auto deviation = orvanta::bench::summarize(deviation_us);
  row.p50_us = deviation.p50;
  row.p99_us = deviation.p99;
  row.max_us = deviation.max;
  std::vector<double> ack_us;
  for (const auto d : fake.with_core([](auto& c) { return c.ack_delays; }))
    ack_us.push_back(static_cast<double>(duration_cast<microseconds>(d).count()));
  const auto ack = orvanta::bench::summarize(ack_us);
  row.ack_p99_us = ack.p99;
  row.ack_max_us = ack.max;
  return true;
}

}  // namespace

int main() {
  Row rows[] = {{"1 engine, 4 boxes", 1}, {"2 engines, 8 boxes", 2}};
  std::printf("ATEM frame delivery on loopback, %d Hz, %d frames\n", kRateHz, kFrames);
  std::printf("%-20s %8s %14s %10s %10s %10s %12s %14s %10s %10s\n", "configuration", "frames", "packets/frame",
              "dev p50", "dev p99", "dev max", "bytes/frame", "command bytes", "ack p99", "ack max");
  int status = 0;
  for (auto& row : rows) {
    if (!run(row)) {
      std::printf("%-20s could not connect to the fake switcher\n", row.name);
      status = 1;
      continue;
    }
    std::printf("%-20s %8d %14.2f %8.0fus %8.0fus %8.0fus %12.1f %14.1f %8.0fus %8.0fus\n", row.name,
                row.frames_seen, row.packets_per_frame, row.p50_us, row.p99_us, row.max_us, row.bytes_per_frame,
                row.command_bytes_per_frame, row.ack_p99_us, row.ack_max_us);
    if (row.packets_per_frame > 1.0) status = 1;
  }
  std::printf("frames: distinct frames that reached the switcher (the rest merged into later packets)\n");
  std::printf("packets/frame: packets over the ticks on which the recalls handed frames over (target 1.00)\n");
  std::printf("bytes/frame: datagrams with their headers; command bytes: the box commands alone\n");
  std::printf("dev: arrival at the switcher minus the frame's ideal time; ack: the switcher's packets until our ack\n");
  return status;
}
