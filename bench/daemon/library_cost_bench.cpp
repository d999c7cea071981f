// What reads and writes of the preset library cost, against the real orvanta-daemon process on
// loopback, over several rounds, each with a fresh service; prints the minimum and median of each
// figure:
// - RSS after 2000 presets are put in place and then renamed 400 times from four clients at once.
//   Target: under 150 MB.
// - The time of one rename at 10, 100, 1000 and 5000 presets, beside the size of the file each rename
//   writes: the time per MB written should stay about flat as the library grows.
// - GET /api/v1/companion/status p50 at 100, 500 and 5000 presets. Target: under 0.2 ms at each.
// - The service's CPU time per second while a client polls as an open Editor does (the service's
//   status, then the Companion status, every 500 ms) on a 500-preset library. Target: under 2 ms/s.
// Exits non-zero when a median misses a target.
// ORVANTA_BENCH_DAEMON names another orvanta-daemon executable to measure (an older build, say).
// Arguments name the parts to run (rss, rename, status, poll); none runs them all.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "daemon_process.h"
#include "layouts.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace orvanta::testing;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kRssPresets = 2000;
constexpr int kRssRenames = 400;
constexpr int kRenamers = 4;
constexpr double kRssTargetMb = 150.0;
constexpr int kTimedRenames = 20;
constexpr int kStatusRequests = 2000;
constexpr double kStatusTargetMs = 0.2;
constexpr int kPollPresets = 500;
constexpr auto kPollTime = 10s;
constexpr auto kPollInterval = 500ms;
constexpr double kCpuTargetMsPerS = 2.0;

double min_of(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::optional<long> proc_status(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return std::nullopt;
}

double rss_mb(int pid) { return static_cast<double>(proc_status(pid, "VmRSS").value_or(0)) / 1024.0; }

// CPU time of every thread of the process in nanoseconds: the clock ticks of /proc/<pid>/stat are too
// coarse for a few milliseconds a second.
double cpu_ns(int pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double run = 0;
    if (in >> run) total += run;
  }
  return total;
}

// A stored record as the Editor makes it: four boxes, each with the Editor's default motion.
OJson preset_record(int i) {
  return OJson{{"schemaVersion", 1},
               {"id", "bench-" + std::to_string(i)},
               {"name", "Preset " + std::to_string(i)},
               {"createdAt", "2026-01-01T00:00:00.000Z"},
               {"updatedAt", "2026-01-01T00:00:00.000Z"},
               {"source", {{"mode", "mock"}, {"productIdentifier", nullptr}}},
               {"superSource", full_screen_layout(1 + i % 8)},
               {"motion", uniform_motion(400 + i % 5 * 100)}};
}

struct Service {
  TempDir folder{"orvanta-library-bench"};
  std::unique_ptr<DaemonProcess> process;

  bool start() {
    DaemonOptions options;
    options.data_dir = folder.path() / "presets";
    options.settings_path = folder.path() / "settings.json";
    options.host = "";
    options.exit_on_stdin_close = false;
    options.ready_timeout = 30s;
    if (const char* other = std::getenv("ORVANTA_BENCH_DAEMON")) options.executable = other;
    process = std::make_unique<DaemonProcess>(options);
    if (process->start()) return true;
    std::fprintf(stderr, "the service did not start\n%s", process->stderr_text().c_str());
    return false;
  }
  int port() const { return process->port(); }
  int pid() const { return process->pid(); }
  std::uintmax_t file_bytes() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(folder.path() / "presets" / "presets.json", ec);
    return ec ? 0 : size;
  }
};

std::unique_ptr<httplib::Client> client_of(const Service& service) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
  client->set_keep_alive(true);
  // A request's head and body go out in two writes; without this the body waits for a delayed ACK.
  client->set_tcp_nodelay(true);
  client->set_read_timeout(60, 0);
  client->set_write_timeout(60, 0);
  return client;
}

bool put_library(const Service& service, int count) {
  OJson presets = OJson::array();
  for (int i = 0; i < count; ++i) presets.push_back(preset_record(i));
  auto client = client_of(service);
  const auto res = client->Put("/api/v1/presets", OJson{{"presets", presets}}.dump(), "application/json");
  if (res && res->status == 200) return true;
  std::fprintf(stderr, "putting %d presets in place failed: %s\n", count, res ? res->body.substr(0, 300).c_str() : "no answer");
  return false;
}

bool rename(httplib::Client& client, int i, int n) {
  OJson body = preset_record(i);
  body["name"] = "Renamed " + std::to_string(n);
  const auto res = client.Put("/api/v1/presets/bench-" + std::to_string(i), body.dump(), "application/json");
  if (res && res->status == 200) return true;
  std::fprintf(stderr, "rename failed: %s\n", res ? res->body.substr(0, 300).c_str() : "no answer");
  return false;
}

struct Figures {
  std::vector<double> rss_loaded_mb, rss_renamed_mb;
  std::map<int, std::vector<double>> rename_ms, file_mb, ms_per_mb;
  std::map<int, std::vector<double>> status_p50_ms, status_p99_ms;
  std::vector<double> cpu_ms_per_s;
};

bool rss_round(Figures& figures) {
  Service service;
  if (!service.start() || !put_library(service, kRssPresets)) return false;
  figures.rss_loaded_mb.push_back(rss_mb(service.pid()));
  std::vector<std::thread> renamers;
  std::atomic<bool> failed{false};
  for (int t = 0; t < kRenamers; ++t) {
    renamers.emplace_back([&, t] {
      auto client = client_of(service);
      for (int n = t; n < kRssRenames; n += kRenamers) {
        if (!rename(*client, (n * 7) % kRssPresets, n)) failed = true;
      }
    });
  }
  for (auto& r : renamers) r.join();
  if (failed) return false;
  std::this_thread::sleep_for(500ms);  // a settled process, not a condition: this is a measurement
  figures.rss_renamed_mb.push_back(rss_mb(service.pid()));
  return true;
}

bool rename_round(Figures& figures) {
  for (int size : {10, 100, 1000, 5000}) {
    Service service;
    if (!service.start() || !put_library(service, size)) return false;
    auto client = client_of(service);
    std::vector<double> times;
    for (int n = 0; n < kTimedRenames; ++n) {
      const auto t0 = Clock::now();
      if (!rename(*client, n % size, n)) return false;
      times.push_back(ms_since(t0));
    }
    const double mb = static_cast<double>(service.file_bytes()) / (1024.0 * 1024.0);
    const double ms = median_of(times);
    figures.rename_ms[size].push_back(ms);
    figures.file_mb[size].push_back(mb);
    figures.ms_per_mb[size].push_back(ms / mb);
  }
  return true;
}

bool status_round(Figures& figures) {
  for (int size : {100, 500, 5000}) {
    Service service;
    if (!service.start() || !put_library(service, size)) return false;
    auto client = client_of(service);
    std::vector<double> samples;
    for (int i = 0; i < kStatusRequests; ++i) {
      const auto t0 = Clock::now();
      const auto res = client->Get("/api/v1/companion/status");
      const double ms = ms_since(t0);
      if (!res || res->status != 200) {
        std::fprintf(stderr, "companion status failed\n");
        return false;
      }
      if (i >= 10) samples.push_back(ms);
    }
    const auto s = orvanta::bench::summarize(samples);
    figures.status_p50_ms[size].push_back(s.p50);
    figures.status_p99_ms[size].push_back(s.p99);
  }
  return true;
}

bool poll_round(Figures& figures) {
  Service service;
  if (!service.start() || !put_library(service, kPollPresets)) return false;
  auto client = client_of(service);
  // The first answers of each kind are made and kept before the measurement starts, as an Editor
  // left open has long since done.
  client->Get("/api/v1/status");
  client->Get("/api/v1/companion/status");
  std::this_thread::sleep_for(200ms);
  const double before = cpu_ns(service.pid());
  const auto t0 = Clock::now();
  for (auto next = t0; Clock::now() - t0 < kPollTime; next += kPollInterval) {
    std::this_thread::sleep_until(next);
    const auto status = client->Get("/api/v1/status");
    const auto companion = client->Get("/api/v1/companion/status");
    if (!status || status->status != 200 || !companion || companion->status != 200) {
      std::fprintf(stderr, "a poll failed\n");
      return false;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  figures.cpu_ms_per_s.push_back((cpu_ns(service.pid()) - before) / 1e6 / seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> parts(argv + 1, argv + argc);
  const auto runs = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
  Figures f;
  for (int i = 0; i < kRounds; ++i) {
    if ((runs("rss") && !rss_round(f)) || (runs("rename") && !rename_round(f)) || (runs("status") && !status_round(f)) ||
        (runs("poll") && !poll_round(f))) {
      return 1;
    }
  }
  bool met = true;
  const auto row = [](const char* what, const std::vector<double>& v, const char* format, const char* target = "") {
    if (v.empty()) return;
    std::printf("%-52s", what);
    std::printf(format, min_of(v));
    std::printf(format, median_of(v));
    std::printf("   %s\n", target);
  };
  std::printf("%d rounds, each with fresh services                %10s %10s\n", kRounds, "min", "median");
  row("RSS, 2000 presets put in place (MB)", f.rss_loaded_mb, "%11.1f");
  row("RSS, then 400 renames from 4 clients (MB)", f.rss_renamed_mb, "%11.1f", "target under 150");
  if (runs("rss")) met = met && median_of(f.rss_renamed_mb) < kRssTargetMb;
  for (const auto& [size, ms] : f.rename_ms) {
    const std::string at = std::to_string(size) + " presets: ";
    row((at + "ms per rename (median of " + std::to_string(kTimedRenames) + ")").c_str(), ms, "%11.2f");
    row((at + "MB written per rename").c_str(), f.file_mb[size], "%11.2f");
    row((at + "ms per MB written").c_str(), f.ms_per_mb[size], "%11.2f");
  }
  for (const auto& [size, p50] : f.status_p50_ms) {
    const std::string at = "companion/status at " + std::to_string(size) + " presets: ";
    row((at + "p50 ms").c_str(), p50, "%11.3f", "target under 0.2");
    row((at + "p99 ms").c_str(), f.status_p99_ms[size], "%11.3f");
    met = met && median_of(p50) < kStatusTargetMs;
  }
  row("CPU, Editor-like poll on 500 presets (ms/s)", f.cpu_ms_per_s, "%11.3f", "target under 2");
  if (runs("poll")) met = met && median_of(f.cpu_ms_per_s) < kCpuTargetMsPerS;
  if (!met) std::printf("   (a target was missed)\n");
  return met ? 0 : 1;
}
