// GET /api/v1/status latency on loopback while many clients poll at once and recalls are held open,
// against the real service (in this process, on a free port, with temporary storage).
// Target: p99 under 2 ms.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/service.h"
#include "bench_stats.h"
#include "free_port.h"
#include "temp_dir.h"

namespace {

using namespace orvanta::daemon;
using Clock = std::chrono::steady_clock;

// Starts the service in this process and times status requests from 1, 4, 16 and 32 client
// threads, first with nothing else running, then while four more threads post recalls in a loop.
// One lambda runs and prints both tables, and sets the exit status they share: once a row misses
// the target or has no samples, the program ends with 1, though the remaining rows still run.
std::string layout_body(int source, int duration_ms) {
  std::string boxes;
  for (int i = 0; i < 4; ++i) {
    boxes += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"enabled\":" + (i == 0 ? "true" : "false") +
             ",\"source\":" + std::to_string(source) +
             ",\"x\":0,\"y\":0,\"size\":1000,\"cropTop\":0,\"cropRight\":0,\"cropBottom\":0,\"cropLeft\":0}";
  }
  return "{\"superSource\":{\"id\":0,\"boxes\":[" + boxes + "]},\"motion\":{\"masterDurationMs\":" +
         std::to_string(duration_ms) + ",\"boxes\":[]}}";
}

}  // namespace

int main() {
  // Declared first, so the folder goes only after what uses it.
  const orvanta::testing::TempDir folder("orvanta-bench");
  const std::filesystem::path& dir = folder.path();
  Config config;
  config.data_dir = dir / "presets";
  config.settings_path = dir / "settings.json";
  config.port = orvanta::testing::free_loopback_port();
  config.host = "";
  config.allowed_origins = {"orvanta://app"};
  Service service(config, [](const std::string&) {});
  if (auto s = service.start(); !s) {
    std::fprintf(stderr, "could not start the service: %s\n", s.error().c_str());
    return 1;
  }

  int status = 0;
  const auto table = [&](const char* title) {
    std::printf("GET /api/v1/status latency, loopback, %s\n", title);
    std::printf("%8s %10s %10s %10s %10s\n", "clients", "requests", "p50 ms", "p99 ms", "max ms");
    for (int clients : {1, 4, 16, 32}) {
      constexpr int kPerClient = 500;
      std::mutex mutex;
      std::vector<double> samples;
      std::vector<std::thread> pollers;
      for (int c = 0; c < clients; ++c) {
        pollers.emplace_back([&] {
          httplib::Client client("127.0.0.1", config.port);
          client.set_keep_alive(true);
          // Each thread gathers its own times and takes the mutex once, after its last request, so
          // waiting for the lock never falls inside a timed span.
          std::vector<double> mine;
          mine.reserve(kPerClient);
          for (int i = 0; i < kPerClient; ++i) {
            const auto t0 = Clock::now();
            auto res = client.Get("/api/v1/status");
            const auto t1 = Clock::now();
            // A failed request uses up its turn and leaves no sample, so it shows only as a lower
            // count in the requests column.
            if (!res || res->status != 200) continue;
            // The first ten requests, connection set-up among them, are left out: 32 clients give
            // at most 32 * 490 = 15680 samples.
            if (i >= 10) mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
          }
          std::lock_guard lock(mutex);
          samples.insert(samples.end(), mine.begin(), mine.end());
        });
      }
      for (auto& t : pollers) t.join();
      const auto s = orvanta::bench::summarize(samples);
      std::printf("%8d %10zu %10.3f %10.3f %10.3f%s\n", clients, s.count, s.p50, s.p99, s.max,
                  s.p99 < 2.0 ? "" : "   (p99 over the 2 ms target)");
      if (s.p99 >= 2.0 || s.count == 0) status = 1;
    }
  };
  table("idle service");

  // Recalls held open for the whole second table, as the Editor's Apply does.
  std::atomic<bool> stop{false};
  std::vector<std::thread> recalls;
  for (int i = 0; i < 4; ++i) {
    recalls.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", config.port);
      client.set_read_timeout(60);
      // Sources run through 1 to 8, so a thread's successive posts differ: thread 3 at n = 6 asks
      // for 1 + 9 % 8 = 2.
      for (int n = 0; !stop; ++n) client.Post("/api/v1/recalls", layout_body(1 + (n + i) % 8, 1500), "application/json");
    });
  }
  table("4 recalls held open at 30 Hz");
  // Set before the service stops, so a thread whose post then returns leaves its loop instead of
  // posting again.
  stop = true;
  service.stop();
  for (auto& t : recalls) t.join();
  return status;
}
