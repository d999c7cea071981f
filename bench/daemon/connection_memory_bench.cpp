// The service's memory and threads against the real orvanta-daemon process on loopback, over several
// rounds, each with a fresh service; prints the minimum and median of each figure:
// - threads and RSS at idle with the Editor's connections open (six keep-alive connections, each used once),
//   then with Companion LAN access switched on as well;
// - RSS while 200 connections each hold a large body sent in part (4 MB of 8 MB). Target: under the
//   connections' memory budget (48 MB) plus 30 MB. Exits non-zero when the median misses it.
// ORVANTA_BENCH_DAEMON names another orvanta-daemon executable to measure (an older build, say).
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "daemon_process.h"
#include "free_port.h"
#include "raw_connection.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace orvanta::testing;
using orvanta::bench::proc_status;

constexpr int kRounds = 5;
constexpr int kHolders = 200;
constexpr std::size_t kBodyLimit = 8u * 1024u * 1024u;
constexpr std::size_t kPart = 4u * 1024u * 1024u;
constexpr double kBudgetMb = 48.0;
constexpr double kMarginMb = 30.0;

struct Figures {
  std::vector<double> idle_threads, idle_rss_mb, lan_threads, lan_rss_mb, held_rss_mb, taken;
};

double min_of(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool round_once(Figures& figures) {
  const TempDir folder("orvanta-memory-bench");
  DaemonOptions options;
  options.data_dir = folder.path() / "presets";
  options.settings_path = folder.path() / "settings.json";
  options.host = "";
  options.exit_on_stdin_close = false;
  options.ready_timeout = 15s;
  options.extra_env["ORVANTA_COMPANION_LAN_PORT"] = std::to_string(free_loopback_port());
  options.extra_env["ORVANTA_COMPANION_LAN_BIND"] = "127.0.0.1";
  if (const char* other = std::getenv("ORVANTA_BENCH_DAEMON")) options.executable = other;
  DaemonProcess service(options);
  if (!service.start()) {
    std::fprintf(stderr, "the service did not start\n%s", service.stderr_text().c_str());
    return false;
  }
  const int port = service.port();
  {
    std::vector<RawConnection> editor;
    for (int i = 0; i < 6; ++i) {
      editor.emplace_back(port);
      editor.back().send("GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      editor.back().read_answer(5s);
    }
    std::this_thread::sleep_for(500ms);  // a settled process, not a condition: this is a measurement
    figures.idle_threads.push_back(static_cast<double>(proc_status(service.pid(), "Threads").value_or(0)));
    figures.idle_rss_mb.push_back(static_cast<double>(proc_status(service.pid(), "VmRSS").value_or(0)) / 1024.0);
    // The same with Companion LAN access switched on: its listener and its workers join them.
    const std::string lan = R"({"enabled": true, "password": "bench-password"})";
    editor.front().send(
        "PUT /api/v1/companion/lan HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(lan.size()) + "\r\n\r\n" + lan);
    if (answer_status(editor.front().read_answer(10s)) != 200) {
      std::fprintf(stderr, "LAN access could not be switched on\n%s", service.stderr_text().c_str());
      return false;
    }
    std::this_thread::sleep_for(500ms);
    figures.lan_threads.push_back(static_cast<double>(proc_status(service.pid(), "Threads").value_or(0)));
    figures.lan_rss_mb.push_back(static_cast<double>(proc_status(service.pid(), "VmRSS").value_or(0)) / 1024.0);
  }
  std::vector<RawConnection> holders;
  holders.reserve(kHolders);
  const std::string head =
      "POST /api/v1/presets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(kBodyLimit) + "\r\n\r\n";
  for (int i = 0; i < kHolders; ++i) {
    holders.emplace_back(port);
    holders.back().send(head);
  }
  const std::string part(kPart, ' ');
  // A refused body is read and dropped for a while after its answer, so every part goes out.
  for (auto& h : holders) h.send(part);
  std::this_thread::sleep_for(500ms);  // for the last parts to be read in
  figures.held_rss_mb.push_back(static_cast<double>(proc_status(service.pid(), "VmRSS").value_or(0)) / 1024.0);
  int refused = 0;
  for (auto& h : holders) refused += h.read_answer(100ms).empty() ? 0 : 1;
  figures.taken.push_back(kHolders - refused);
  return true;
}

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  Figures figures;
  for (int i = 0; i < kRounds; ++i) {
    if (!round_once(figures)) return 1;
  }
  std::printf("%d rounds, each a fresh service         %10s %10s\n", kRounds, "min", "median");
  std::printf("threads at idle, Editor connections open  %10.0f %10.0f\n", min_of(figures.idle_threads),
              median_of(figures.idle_threads));
  std::printf("RSS at idle, Editor connections open (MB) %10.1f %10.1f\n", min_of(figures.idle_rss_mb),
              median_of(figures.idle_rss_mb));
  std::printf("threads at idle, LAN access on too        %10.0f %10.0f\n", min_of(figures.lan_threads),
              median_of(figures.lan_threads));
  std::printf("RSS at idle, LAN access on too (MB)       %10.1f %10.1f\n", min_of(figures.lan_rss_mb),
              median_of(figures.lan_rss_mb));
  std::printf("RSS, %d connections holding 4 of 8 MB (MB)%9.1f %10.1f   target under %.0f\n", kHolders,
              min_of(figures.held_rss_mb), median_of(figures.held_rss_mb), kBudgetMb + kMarginMb);
  std::printf("  bodies taken on (the rest answered 503) %10.0f %10.0f\n", min_of(figures.taken), median_of(figures.taken));
  const bool met = median_of(figures.held_rss_mb) < kBudgetMb + kMarginMb;
  if (!met) std::printf("   (target missed)\n");
  return met ? 0 : 1;
}
