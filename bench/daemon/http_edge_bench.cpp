// The service's HTTP edge under load and under pressure, against the real orvanta-daemon process on
// loopback (and, when nginx is on PATH, nginx serving a static file of the status answer's size with
// the same load, for the ratios). Prints its tables; exits non-zero when one of the targets is missed:
// - GET /api/v1/status p99 under 50 ms while 1000 idle and 200 slow-head connections are open;
// - RSS under 30 MB after three rejected 200 MB bodies;
// - no step in latency as idle connections grow (p99 at 1000 idle within 2x of p99 at none, + 1 ms);
// - fewer than 5 wake-ups a second when idle with the Editor's connections open.
// Ratios to nginx (targets: requests/s at least 0.9x, p99 at most 1.5x) are printed, not enforced:
// they depend on the machine and on whether nginx is installed at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "bench_stats.h"
#include "daemon_process.h"
#include "free_port.h"
#include "load_client.h"
#include "nginx_peer.h"
#include "raw_connection.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace orvanta::testing;
using orvanta::bench::get_request;
using orvanta::bench::LoadResult;
using orvanta::bench::proc_status;
using orvanta::bench::Process;
using orvanta::bench::start_nginx;

// One answer's status on `connection`, 0 when none came.
int answer_on(RawConnection& connection, std::chrono::milliseconds timeout = 12s) {
  return answer_status(connection.read_answer(timeout));
}

// `connections` clients, each sending `per_connection` requests one after another.
LoadResult load(int port, const std::string& path, int connections, bool keep_alive, int per_connection) {
  return orvanta::bench::load(
      port, path, {.connections = connections, .keep_alive = keep_alive, .per_connection = per_connection, .duration = {}});
}

// Connections held open without a request; closed with the object.
struct IdleConnections {
  IdleConnections(int port, int count) {
    connections.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      RawConnection connection(port);
      if (connection.connected()) connections.push_back(std::move(connection));
    }
  }
  std::vector<RawConnection> connections;
};

// Connections that send a request head one byte every 4 s; one cut by the service comes back.
struct SlowHeads {
  SlowHeads(int port, int count) : port_(port), connections_(static_cast<std::size_t>(count)) {
    for (auto& connection : connections_) open_one(connection);
    thread_ = std::thread([this] {
      const std::string head = get_request("/api/v1/status", true);
      std::size_t sent = 1;
      while (!stop_) {
        for (int i = 0; i < 40 && !stop_; ++i) std::this_thread::sleep_for(100ms);
        for (auto& connection : connections_) {
          if (!connection->connected() || !connection->send(std::string(1, head[sent % head.size()]))) open_one(connection);
        }
        ++sent;
      }
    });
  }
  ~SlowHeads() {
    stop_ = true;
    thread_.join();
  }
  void open_one(std::optional<RawConnection>& connection) {
    connection.emplace(port_);
    connection->send("G");
  }
  int port_;
  std::vector<std::optional<RawConnection>> connections_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Context switches of every thread of the process so far: each is a wake-up or a preemption.
std::optional<long> context_switches(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  if (!fs::exists(tasks, ec)) return std::nullopt;
  long total = 0;
  for (const auto& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
      }
    }
  }
  return total;
}

// The body of a status answer, for nginx to serve a file of the same size.
std::string status_body(int port) {
  RawConnection connection(port);
  connection.send(get_request("/api/v1/status", false));
  const std::string raw = connection.read_until_closed(12s);
  return raw.find("\r\n\r\n") == std::string::npos ? "{}" : answer_body(raw);
}

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  // Declared first, so the folder goes only after the service using it has stopped.
  const TempDir folder("orvanta-edge-bench");
  const fs::path& dir = folder.path();
  DaemonOptions options;
  options.data_dir = dir / "presets";
  options.settings_path = dir / "settings.json";
  options.host = "";
  options.exit_on_stdin_close = false;
  options.ready_timeout = 15s;
  DaemonProcess service(options);
  if (!service.start()) {
    std::fprintf(stderr, "the service did not start\n%s", service.stderr_text().c_str());
    return 1;
  }
  const int port = service.port();
  int status = 0;
  const auto miss = [&](bool met) {
    if (!met) status = 1;
    return met ? "" : "   (target missed)";
  };

  Process nginx;
  const int nginx_port = free_loopback_port();
  const bool have_nginx = start_nginx(nginx, dir / "nginx", nginx_port, {{"/api/v1/status", status_body(port)}});
  std::printf("nginx: %s\n\n", have_nginx ? "found, serving a static file of the status answer's size" : "not on this machine, no ratios");

  // Requests per second and latency with 1, 16 and 64 connections, with and without keep-alive.
  // Both servers share the machine with whatever else runs, so each row is several rounds taken in
  // turn (the order swapped each round) and the ratios are those of the rounds' medians, with the
  // least favourable round beside them.
  constexpr int kRounds = 9;
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("GET /api/v1/status, loopback, median of %d rounds\n%-10s %5s %12s %9s %9s %12s %9s %18s\n", kRounds,
              "keep-alive", "conns", "requests/s", "p50 ms", "p99 ms", "x nginx r/s", "x p99", "worst round r/s, p99");
  for (bool keep_alive : {true, false}) {
    for (int conns : {1, 16, 64}) {
      const int per = keep_alive ? 4000 / conns + 200 : 1000 / conns + 50;
      std::vector<double> rate, p50, p99, rate_ratio, p99_ratio;
      std::size_t failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        LoadResult ours, theirs;
        if (have_nginx && round % 2 == 1) theirs = load(nginx_port, "/api/v1/status", conns, keep_alive, per);
        ours = load(port, "/api/v1/status", conns, keep_alive, per);
        if (have_nginx && round % 2 == 0) theirs = load(nginx_port, "/api/v1/status", conns, keep_alive, per);
        failures += ours.failures;
        rate.push_back(ours.requests_per_second);
        p50.push_back(ours.latency.p50);
        p99.push_back(ours.latency.p99);
        if (have_nginx) {
          rate_ratio.push_back(ours.requests_per_second / theirs.requests_per_second);
          p99_ratio.push_back(ours.latency.p99 / theirs.latency.p99);
        }
      }
      std::printf("%-10s %5d %12.0f %9.3f %9.3f", keep_alive ? "yes" : "no", conns, median(rate), median(p50),
                  median(p99));
      if (have_nginx) {
        const double r = median(rate_ratio), q = median(p99_ratio);
        std::printf(" %12.2f %9.2f %10.2f, %5.2f%s", r, q, *std::min_element(rate_ratio.begin(), rate_ratio.end()),
                    *std::max_element(p99_ratio.begin(), p99_ratio.end()),
                    r >= 0.9 && q <= 1.5 ? "" : "   (under the nginx targets)");
      }
      if (failures) std::printf("   %zu failed", failures);
      std::printf("\n");
    }
  }

  // Latency as idle connections grow.
  std::printf("\nGET /api/v1/status, 1 keep-alive client, with idle connections open\n%8s %9s %9s\n", "idle", "p50 ms",
              "p99 ms");
  double p99_without = 0;
  for (int idle : {0, 100, 1000}) {
    IdleConnections held(port, idle);
    const LoadResult r = load(port, "/api/v1/status", 1, true, 2000);
    if (idle == 0) p99_without = r.latency.p99;
    std::printf("%8d %9.3f %9.3f%s\n", idle, r.latency.p50, r.latency.p99,
                idle == 0 ? "" : miss(r.latency.p99 <= 2 * p99_without + 1.0));
  }

  // Under pressure: 1000 idle and 200 slow-head connections, fresh connections for each request.
  {
    IdleConnections idle(port, 1000);
    SlowHeads slow(port, 200);
    std::this_thread::sleep_for(500ms);
    const LoadResult r = load(port, "/api/v1/status", 1, false, 100);
    std::printf("\nfresh GET /api/v1/status with 1000 idle and 200 slow-head connections open: p50 %.3f ms, p99 %.3f ms%s%s\n",
                r.latency.p50, r.latency.p99, miss(r.latency.p99 < 50.0 && r.failures == 0),
                r.failures ? " (some failed)" : "");
  }

  // Idle with the Editor's connections open: a handful of keep-alive connections, each used once.
  {
    std::vector<RawConnection> editor;
    for (int i = 0; i < 6; ++i) {
      RawConnection connection(port);
      connection.send(get_request("/api/v1/status", true));
      answer_on(connection);
      editor.push_back(std::move(connection));
    }
    std::this_thread::sleep_for(500ms);
    const auto before = context_switches(service.pid());
    std::this_thread::sleep_for(5s);
    const auto after = context_switches(service.pid());
    const auto rss = proc_status(service.pid(), "VmRSS");
    const auto threads = proc_status(service.pid(), "Threads");
    if (before && after) {
      const double per_second = static_cast<double>(*after - *before) / 5.0;
      std::printf("\nidle with 6 Editor connections open: %.1f wake-ups/s%s, RSS %ld KB, %ld threads\n", per_second,
                  miss(per_second < 5.0), rss.value_or(0), threads.value_or(0));
    } else {
      std::printf("\nidle wake-ups, RSS and threads: not measurable here (no /proc)\n");
    }
  }

  // Three 200 MB bodies, each refused from its head while the client keeps sending.
  {
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 3; ++i) {
      RawConnection connection(port);
      connection.send("POST /api/v1/presets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(200u << 20) + "\r\n\r\n");
      for (int mb = 0; mb < 200 && connection.send(chunk); ++mb) {
      }
    }
    std::this_thread::sleep_for(500ms);
    if (const auto rss = proc_status(service.pid(), "VmRSS")) {
      std::printf("RSS after three refused 200 MB bodies: %.1f MB%s\n", static_cast<double>(*rss) / 1024.0,
                  miss(*rss < 30 * 1024));
    }
  }

  nginx.end();
  return status;
}
