// Frame delivery to a switcher on loopback at 60 Hz: the real AtemSwitcher against the test fake,
// every box moving on every frame. Per configuration: packets per frame, how far each frame's
// arrival at the switcher lies from its ideal time (p50/p99/max), and bytes per frame on the wire.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "fake_switcher.h"
#include "switcher/atem/atem_switcher.h"

using namespace orvanta::daemon;
using namespace orvanta::daemon::atem;
using namespace std::chrono;

namespace {

constexpr int kRateHz = 60;
constexpr int kFrames = 600;  // 10 s
constexpr int kBoxesPerEngine = 4;

struct Row {
  const char* name;
  int engines;
  double packets_per_frame = 0;
  double p50_us = 0, p99_us = 0, max_us = 0;
  double bytes_per_frame = 0;
  double ack_p99_us = 0, ack_max_us = 0;
  int frames_seen = 0;
};

// Frame i puts every box at x = i, so that each packet names the frame it carries.
FrameChanges frame_changes(const SuperSourceBoxes& start, int i) {
  FrameChanges changes;
  for (int b = 0; b < kBoxesPerEngine; ++b) {
    BoxState s = start[b];
    s.x = i;
    s.y = -i;
    changes.push_back({b, s});
  }
  return changes;
}

bool run(Row& row) {
  testing::FakeSwitcher fake("constellation-v8.2.3.data");
  AtemSwitcher atem("127.0.0.1", fake.port(), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  if (!testing::eventually([&] { return atem.status().connection == "connected"; })) return false;
  std::vector<SuperSourceBoxes> start;
  for (int e = 0; e < row.engines; ++e) start.push_back(*atem.boxes(e));

  const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / kRateHz));
  const auto t0 = steady_clock::now() + milliseconds(50);
  for (int i = 1; i <= kFrames; ++i) {
    std::this_thread::sleep_until(t0 + period * i);
    for (int e = 0; e < row.engines; ++e) (void)atem.apply_frame(e, frame_changes(start[e], i));
  }
  std::this_thread::sleep_for(milliseconds(200));

  const auto frames = fake.with_core([](auto& c) { return c.frames; });
  std::vector<double> deviation_us;
  std::size_t bytes = 0;
  std::vector<int> seen(kFrames + 1, 0);
  for (const auto& f : frames) {
    bytes += kHeaderSize + 32 * f.commands.size();
    const int i = f.commands.front().fields.x;
    if (i < 1 || i > kFrames) continue;
    ++seen[i];
    deviation_us.push_back(static_cast<double>(duration_cast<microseconds>(f.at - (t0 + period * i)).count()));
  }
  row.frames_seen = static_cast<int>(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }));
  row.packets_per_frame = static_cast<double>(frames.size()) / kFrames;
  row.bytes_per_frame = static_cast<double>(bytes) / kFrames;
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
  std::printf("%-20s %8s %14s %10s %10s %10s %12s %10s %10s\n", "configuration", "frames", "packets/frame",
              "dev p50", "dev p99", "dev max", "bytes/frame", "ack p99", "ack max");
  int status = 0;
  for (auto& row : rows) {
    if (!run(row)) {
      std::printf("%-20s could not connect to the fake switcher\n", row.name);
      status = 1;
      continue;
    }
    std::printf("%-20s %8d %14.2f %8.0fus %8.0fus %8.0fus %12.1f %8.0fus %8.0fus\n", row.name, row.frames_seen,
                row.packets_per_frame, row.p50_us, row.p99_us, row.max_us, row.bytes_per_frame, row.ack_p99_us,
                row.ack_max_us);
  }
  std::printf("frames: distinct frames that reached the switcher (the rest merged into later packets)\n");
  std::printf("dev: arrival at the switcher minus the frame's ideal time; ack: the switcher's packets until our ack\n");
  return status;
}
