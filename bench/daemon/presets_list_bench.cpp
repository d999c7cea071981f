// GET /api/v1/presets side by side with nginx serving the same bytes from a file, on loopback: the
// real orvanta-daemon holding 100 and then 500 ordinary presets (four boxes with their entry, live
// and exit poses), nginx with one worker and with four. Requests/s and p99 at 1 and 64 keep-alive
// connections, over several rounds taken in turn (the order turned each round, so neither server
// always runs on a warm or a busy machine); min and median of each figure, and the ratios to nginx
// with one worker. Then the service's threads and RSS at idle with the Editor's connections open,
// after those lists.
// Targets: requests/s at least 0.5x nginx with one worker, p99 at most 3x; exits non-zero when a
// median misses one. Without nginx on this machine the comparison is skipped with a message.
// ORVANTA_BENCH_DAEMON names another orvanta-daemon executable to measure (an older build, say).
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "daemon_process.h"
#include "free_port.h"
#include "layouts.h"
#include "load_client.h"
#include "nginx_peer.h"
#include "raw_connection.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace orvanta::testing;
using orvanta::bench::LoadPlan;
using orvanta::bench::LoadResult;

constexpr int kRounds = 5;
constexpr double kRateTarget = 0.5;  // at least this share of nginx's requests/s, one worker
constexpr double kP99Target = 3.0;   // at most this many times its p99

double min_of(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double max_of(std::vector<double> v) { return *std::max_element(v.begin(), v.end()); }
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole answer body of one GET, on a connection of its own.
std::string body_of(int port, const std::string& path) {
  RawConnection connection(port);
  connection.send(orvanta::bench::get_request(path, false));
  const std::string raw = connection.read_until_closed(60s);
  return answer_body(raw);
}

bool store_library(int port, int count) {
  OJson presets = OJson::array();
  for (int i = 0; i < count; ++i) presets.push_back(ordinary_record(i));
  const std::string body = OJson{{"presets", presets}}.dump();
  RawConnection connection(port);
  connection.send("PUT /api/v1/presets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  return answer_status(connection.read_answer(60s)) == 200;
}

struct Server {
  const char* name;
  int port;
  std::vector<double> rate, p99, p50;
  std::size_t failures = 0;
};

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  if (!orvanta::bench::find_on_path("nginx")) {
    std::printf(
        "nginx is not installed on this machine (scripts/bootstrap --bench installs it): the side-by-side "
        "GET /api/v1/presets benchmark is skipped.\n");
    return 0;
  }
  // Declared first, so the folder goes only after the processes using it have stopped.
  const TempDir folder("orvanta-presets-list-bench");
  const fs::path& dir = folder.path();
  DaemonOptions options;
  options.data_dir = dir / "presets";
  options.settings_path = dir / "settings.json";
  options.host = "";
  options.exit_on_stdin_close = false;
  options.ready_timeout = 15s;
  if (const char* other = std::getenv("ORVANTA_BENCH_DAEMON")) options.executable = other;
  DaemonProcess service(options);
  if (!service.start()) {
    std::fprintf(stderr, "the service did not start\n%s", service.stderr_text().c_str());
    return 1;
  }
  int status = 0;

  std::printf("GET /api/v1/presets, loopback, keep-alive, %d rounds in turn; min / median of the rounds\n", kRounds);
  std::printf("%-8s %5s %-14s %19s %17s %17s %15s %13s\n", "presets", "conns", "server", "requests/s", "p50 ms",
              "p99 ms", "x nginx-1 r/s", "x nginx-1 p99");
  for (int count : {100, 500}) {
    if (!store_library(service.port(), count)) {
      std::fprintf(stderr, "the library of %d presets was not stored\n", count);
      return 1;
    }
    const std::string body = body_of(service.port(), "/api/v1/presets");
    orvanta::bench::Process one_worker, four_workers;
    const int one_port = free_loopback_port();
    const int four_port = free_loopback_port();
    const std::vector<std::pair<std::string, std::string>> files = {{"/api/v1/presets", body}};
    if (!orvanta::bench::start_nginx(one_worker, dir / ("nginx-1-" + std::to_string(count)), one_port, files, 1) ||
        !orvanta::bench::start_nginx(four_workers, dir / ("nginx-4-" + std::to_string(count)), four_port, files, 4)) {
      std::fprintf(stderr, "nginx did not start (see %s)\n", (dir / "nginx-1-*/logs/error.log").c_str());
      return 1;
    }
    for (int conns : {1, 64}) {
      const LoadPlan plan{.connections = conns, .keep_alive = true, .per_connection = 0, .duration = 1500ms};
      std::vector<Server> servers = {{"orvanta-daemon", service.port(), {}, {}, {}},
                                     {"nginx, 1 worker", one_port, {}, {}, {}},
                                     {"nginx, 4 workers", four_port, {}, {}, {}}};
      std::vector<double> rate_ratio, p99_ratio;
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < servers.size(); ++k) {
          Server& s = servers[(k + static_cast<std::size_t>(round)) % servers.size()];
          const LoadResult r = orvanta::bench::load(s.port, "/api/v1/presets", plan);
          if (r.body_bytes != body.size() && r.failures == 0) {
            std::fprintf(stderr, "%s answered %zu bytes, not %zu\n", s.name, r.body_bytes, body.size());
            return 1;
          }
          s.rate.push_back(r.requests_per_second);
          s.p50.push_back(r.latency.p50);
          s.p99.push_back(r.latency.p99);
          s.failures += r.failures;
        }
        rate_ratio.push_back(servers[0].rate.back() / servers[1].rate.back());
        p99_ratio.push_back(servers[0].p99.back() / servers[1].p99.back());
      }
      for (const auto& s : servers) {
        std::printf("%-8d %5d %-16s %8.0f / %8.0f %7.3f / %7.3f %7.3f / %7.3f", count, conns, s.name, min_of(s.rate),
                    median_of(s.rate), min_of(s.p50), median_of(s.p50), min_of(s.p99), median_of(s.p99));
        if (&s == &servers[0]) {
          const double r = median_of(rate_ratio), q = median_of(p99_ratio);
          const bool met = r >= kRateTarget && q <= kP99Target;
          if (!met) status = 1;
          // The least favourable round beside the median: the smallest share of requests, the largest p99.
          std::printf("   %5.3f (%5.3f)   %7.2f (%6.2f)%s", r, min_of(rate_ratio), q, max_of(p99_ratio),
                      met ? "" : "   (target missed)");
        }
        if (s.failures) std::printf("   %zu failed", s.failures);
        std::printf("\n");
      }
    }
    std::printf("  (%d presets: %zu bytes an answer)\n", count, body.size());
  }
  std::printf("targets: at least %.1fx nginx with one worker in requests/s, p99 at most %.0fx its p99 (medians)\n",
              kRateTarget, kP99Target);

  // Idle after the lists, with the Editor's connections open: six keep-alive connections, each used once.
  std::vector<double> threads, rss_mb;
  {
    std::vector<RawConnection> editor;
    for (int i = 0; i < 6; ++i) {
      editor.emplace_back(service.port());
      editor.back().send(orvanta::bench::get_request("/api/v1/status", true));
      editor.back().read_answer(5s);
    }
    for (int sample = 0; sample < kRounds; ++sample) {
      std::this_thread::sleep_for(500ms);  // a settled process, not a condition: this is a measurement
      threads.push_back(static_cast<double>(orvanta::bench::proc_status(service.pid(), "Threads").value_or(0)));
      rss_mb.push_back(static_cast<double>(orvanta::bench::proc_status(service.pid(), "VmRSS").value_or(0)) / 1024.0);
    }
  }
  std::printf(
      "\nidle after the lists, 500 presets, 6 Editor connections open, %d samples: threads %.0f / %.0f, "
      "RSS %.1f / %.1f MB (min / median)\n",
      kRounds, min_of(threads), median_of(threads), min_of(rss_mb), median_of(rss_mb));
  return status;
}
