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

#include "bench_stats.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// ---- connections -------------------------------------------------------------------------------

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one answer with a Content-Length body; its status, 0 when none came.
int read_answer(int fd, std::string& pending, std::chrono::milliseconds timeout = 12s) {
  const auto deadline = Clock::now() + timeout;
  char chunk[16384];
  for (;;) {
    const auto head_end = pending.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::size_t length = 0;
      std::string head = pending.substr(0, head_end);
      for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (const auto at = head.find("content-length:"); at != std::string::npos) {
        length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
      }
      if (pending.size() >= head_end + 4 + length) {
        const int status = pending.size() > 12 ? std::atoi(pending.c_str() + 9) : 0;
        pending.erase(0, head_end + 4 + length);
        return status;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return 0;
    const auto n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0) return 0;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string get_request(const std::string& path, bool keep_alive) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
}

struct LoadResult {
  orvanta::bench::Summary latency;
  double requests_per_second = 0;
  std::size_t failures = 0;
};

// `connections` clients, each sending `per_connection` requests one after another.
LoadResult load(int port, const std::string& path, int connections, bool keep_alive, int per_connection) {
  std::mutex mutex;
  std::vector<double> samples;
  std::atomic<std::size_t> failures{0};
  const auto began = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&] {
      std::vector<double> mine;
      mine.reserve(per_connection);
      int fd = -1;
      std::string pending;
      for (int i = 0; i < per_connection; ++i) {
        const auto t0 = Clock::now();
        if (fd < 0) {
          fd = connect_to(port);
          pending.clear();
        }
        const bool ok = fd >= 0 && send_all(fd, get_request(path, keep_alive)) && read_answer(fd, pending) == 200;
        const auto t1 = Clock::now();
        if (!ok) ++failures;
        else mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (!ok || !keep_alive) {
          if (fd >= 0) ::close(fd);
          fd = -1;
        }
      }
      if (fd >= 0) ::close(fd);
      std::lock_guard lock(mutex);
      samples.insert(samples.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  LoadResult result;
  result.requests_per_second = static_cast<double>(samples.size()) / seconds;
  result.latency = orvanta::bench::summarize(std::move(samples));
  result.failures = failures;
  return result;
}

// Connections held open without a request; closed with the object.
struct IdleConnections {
  IdleConnections(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = connect_to(port);
      if (fd >= 0) fds.push_back(fd);
    }
  }
  ~IdleConnections() {
    for (int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
};

// Connections that send a request head one byte every 4 s; one cut by the service comes back.
struct SlowHeads {
  SlowHeads(int port, int count) : port_(port), fds_(count, -1) {
    for (auto& fd : fds_) fd = open_one();
    thread_ = std::thread([this] {
      const std::string head = get_request("/api/v1/status", true);
      std::size_t sent = 1;
      while (!stop_) {
        for (int i = 0; i < 40 && !stop_; ++i) std::this_thread::sleep_for(100ms);
        for (auto& fd : fds_) {
          if (fd < 0 || !send_all(fd, std::string(1, head[sent % head.size()]))) {
            if (fd >= 0) ::close(fd);
            fd = open_one();
          }
        }
        ++sent;
      }
    });
  }
  ~SlowHeads() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  int open_one() {
    const int fd = connect_to(port_);
    if (fd >= 0) send_all(fd, "G");
    return fd;
  }
  int port_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// ---- processes ----------------------------------------------------------------------------------

struct Process {
  pid_t pid = -1;
  int out = -1;
  ~Process() { end(); }
  void end() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
      pid = -1;
    }
    if (out >= 0) ::close(out);
    out = -1;
  }
};

bool spawn(Process& p, const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  const int rc = ::posix_spawnp(&p.pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  p.out = pipe_fds[0];
  return rc == 0;
}

bool wait_for_line(int fd, const std::string& wanted, std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string seen;
  char chunk[4096];
  while (seen.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    const auto n = ::read(fd, chunk, sizeof(chunk));
    if (n <= 0) return false;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

bool wait_for_port(int port, std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const int fd = connect_to(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// /proc/<pid>/status fields (Linux); none elsewhere.
std::optional<long> proc_status(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return std::nullopt;
}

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
  const int fd = connect_to(port);
  send_all(fd, get_request("/api/v1/status", false));
  std::string raw;
  char chunk[4096];
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof(chunk), 0)) > 0;) raw.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  const auto head_end = raw.find("\r\n\r\n");
  return head_end == std::string::npos ? "{}" : raw.substr(head_end + 4);
}

std::optional<std::string> find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/opt/homebrew/bin"}) {
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

bool start_nginx(Process& p, const fs::path& dir, int port, const std::string& body) {
  const auto nginx = find_on_path("nginx");
  if (!nginx) return false;
  fs::create_directories(dir / "html/api/v1");
  fs::create_directories(dir / "logs");
  // nginx's workers run as an unprivileged user when it is started as root: they must reach the file.
  for (fs::path p = dir / "html/api/v1"; p != dir.parent_path().parent_path(); p = p.parent_path()) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec, ec);
  }
  std::ofstream(dir / "html/api/v1/status") << body;
  std::ofstream(dir / "nginx.conf") << "worker_processes 1;\nerror_log " << (dir / "logs/error.log").string()
                                    << ";\npid " << (dir / "nginx.pid").string()
                                    << ";\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n"
                                    << "  default_type application/json;\n  keepalive_requests 100000;\n"
                                    << "  client_body_temp_path " << (dir / "tmp").string() << ";\n"
                                    << "  server { listen 127.0.0.1:" << port << "; root " << (dir / "html").string()
                                    << "; }\n}\n";
  if (!spawn(p, {*nginx, "-p", dir.string(), "-e", (dir / "logs/error.log").string(), "-c", (dir / "nginx.conf").string(),
                 "-g", "daemon off;"},
             {})) {
    return false;
  }
  return wait_for_port(port, 5s);
}

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/orvanta-edge-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  const int port = free_port();
  Process service;
  if (!spawn(service, {std::string(ORVANTA_BIN_DIR) + "/orvanta-daemon"},
             {"ORVANTA_DATA_DIR=" + (dir / "presets").string(), "ORVANTA_SETTINGS_PATH=" + (dir / "settings.json").string(),
              "ORVANTA_PORT=" + std::to_string(port), "ORVANTA_HOST=", "ORVANTA_EXIT_ON_STDIN_CLOSE=0",
              "ORVANTA_COMPANION_LAN_BIND=127.0.0.1"}) ||
      !wait_for_line(service.out, "ORVANTA_DAEMON_READY", 15s)) {
    std::fprintf(stderr, "the service did not start\n");
    return 1;
  }
  int status = 0;
  const auto miss = [&](bool met) {
    if (!met) status = 1;
    return met ? "" : "   (target missed)";
  };

  Process nginx;
  const int nginx_port = free_port();
  const bool have_nginx = start_nginx(nginx, dir / "nginx", nginx_port, status_body(port));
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
    std::vector<int> editor;
    for (int i = 0; i < 6; ++i) {
      const int fd = connect_to(port);
      std::string pending;
      send_all(fd, get_request("/api/v1/status", true));
      read_answer(fd, pending);
      editor.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);
    const auto before = context_switches(service.pid);
    std::this_thread::sleep_for(5s);
    const auto after = context_switches(service.pid);
    const auto rss = proc_status(service.pid, "VmRSS");
    const auto threads = proc_status(service.pid, "Threads");
    if (before && after) {
      const double per_second = static_cast<double>(*after - *before) / 5.0;
      std::printf("\nidle with 6 Editor connections open: %.1f wake-ups/s%s, RSS %ld KB, %ld threads\n", per_second,
                  miss(per_second < 5.0), rss.value_or(0), threads.value_or(0));
    } else {
      std::printf("\nidle wake-ups, RSS and threads: not measurable here (no /proc)\n");
    }
    for (int fd : editor) ::close(fd);
  }

  // Three 200 MB bodies, each refused from its head while the client keeps sending.
  {
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 3; ++i) {
      const int fd = connect_to(port);
      send_all(fd, "POST /api/v1/presets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(200u << 20) + "\r\n\r\n");
      for (int mb = 0; mb < 200 && send_all(fd, chunk); ++mb) {
      }
      ::close(fd);
    }
    std::this_thread::sleep_for(500ms);
    if (const auto rss = proc_status(service.pid, "VmRSS")) {
      std::printf("RSS after three refused 200 MB bodies: %.1f MB%s\n", static_cast<double>(*rss) / 1024.0,
                  miss(*rss < 30 * 1024));
    }
  }

  nginx.end();
  service.end();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
