#include "service_harness.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "free_port.h"
#include "logging/log.h"
#include "service/status_menu_hook.h"

namespace orvanta::service::test {

namespace fs = std::filesystem;

// The three recovery delays add up to 1 s, far inside the 20 s window, so quick attempts still
// count together as they do with the real times.
Timings quick_timings() {
  Timings t;
  t.readiness_wait = Millis{5'000};
  t.graceful_stop = Millis{600};
  t.after_kill_wait = Millis{2'000};
  t.request_timeout = Millis{2'000};
  t.status_poll = Millis{100};
  t.recovery_delays[0] = Millis{100};
  t.recovery_delays[1] = Millis{300};
  t.recovery_delays[2] = Millis{600};
  t.recovery_window = Millis{20'000};
  return t;
}

ServiceHarness::ServiceHarness(Stand stand, Timings timings)
    : shell_dir(root / "shell"), data_dir(root / "data"), host(std::make_shared<testing::FakeHost>(timings)),
      app(host) {
  fs::create_directories(shell_dir);
  fs::create_directories(data_dir);
  const fs::path target = fs::path(ORVANTA_BIN_DIR) / (stand == Stand::Fake ? "orvanta-fake-daemon" : "orvanta-daemon");
  fs::create_symlink(target, shell_dir / kServiceExecutable);
  // This call also installs the logger on first use, so it is in place before the state is made.
  log_mark_ = all_logs().size();
  auto client = ServiceClient::create(timings.request_timeout);
  if (!client) throw std::runtime_error(client.error());
  state = std::make_shared<DaemonState>(data_dir, *client);
  // A free port keeps the tests off the production port.
  state->port = testing::free_loopback_port();
  state->executable_dir_override = shell_dir;
  app.manage(state);
  // The hook copies the counter's shared pointer instead of capturing the harness, which may be
  // gone when a late thread calls it.
  app.manage(std::make_shared<StatusMenuHook>(StatusMenuHook{[count = menu_refreshes](const host::AppHandle&) { ++*count; }}));
}

ServiceHarness::~ServiceHarness() {
  // Quitting comes first because it ends the wait of a running restart, which holds the lock taken
  // next.
  state->begin_quitting();
  // Waits for a restart still running, so the process it leaves behind is the one stopped.
  auto guard = state->restart_lock.lock();
  (void)stop_daemon_for_restart(*state, app.timings());
  // With nothing launched both sides are 0 and this returns at once. Otherwise it gives the end up
  // to 5 s to be recorded.
  eventually([&] { return exited_generation() >= state->generation; }, std::chrono::seconds(5));
  // The threads notice quitting within one poll period; give them that before the folders go.
  std::this_thread::sleep_for(app.timings().status_poll * 2);
}

// Opening the file empties it, and the temporary stream closes it at the end of the statement, so
// a launch afterwards reads the complete new script.
void ServiceHarness::script(const std::string& text) const { std::ofstream(shell_dir / "fake-daemon.script") << text; }

// Before the first launch there is no file, and the result is empty. A malformed line throws.
std::vector<json> ServiceHarness::launches() const {
  std::vector<json> out;
  std::ifstream in(shell_dir / "fake-daemon.launches");
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// Lines are kept as raw text, so tests compare the exact request body.
std::vector<std::string> ServiceHarness::connections() const {
  std::vector<std::string> out;
  std::ifstream in(shell_dir / "fake-daemon.connections");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const fs::path& ServiceHarness::logs_dir() {
  // The logger is installed once per process; it writes for every harness a test creates, into one
  // folder that lives as long as the process.
  static const fs::path dir = [] {
    static testing::TempDir folder("orvanta-service-logs");
    // Static like the folder, so that the host the logger was given lives on after any single
    // harness.
    static auto logging_host = std::make_shared<testing::FakeHost>();
    if (auto logged = logging::initialize(host::AppHandle(logging_host), folder / "logs"); !logged)
      throw std::runtime_error(logged.error());
    return folder / "logs";
  }();
  return dir;
}

int ServiceHarness::status_requests() const {
  std::ifstream in(shell_dir / "fake-daemon.status-requests");
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

int ServiceHarness::service_pid() const {
  auto guard = state->child.lock();
  if (!guard) throw std::runtime_error(guard.error());
  // The first star reaches the lock, the second the child it guards, which is empty once a stop
  // has taken the handle out.
  return **guard ? (**guard)->pid() : 0;
}

std::vector<LogRecord> ServiceHarness::logs() const {
  auto all = all_logs();
  // The log may now hold fewer records than at the mark, for example 480 after a mark of 500. The
  // start is then clamped to 480 and the result is empty rather than out of range.
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(log_mark_, all.size())), all.end()};
}

std::vector<LogRecord> ServiceHarness::all_logs() {
  std::vector<LogRecord> out;
  // Oldest file first, so records come in the order they were written.
  for (const char* name : {"orvanta.3.log", "orvanta.2.log", "orvanta.1.log", "orvanta.log"}) {
    std::ifstream in(logs_dir() / name);
    for (std::string line; std::getline(in, line);) {
      // Parsing without exceptions lets a line still being written pass as a non-object; it is
      // skipped and found by a later read.
      const json record = json::parse(line, nullptr, false);
      if (record.is_object())
        out.push_back({record.value("level", ""), record.value("source", ""), record.value("message", "")});
    }
  }
  return out;
}

std::string ServiceHarness::log_text() const {
  std::string text;
  for (const auto& r : logs()) text += r.level + " " + r.source + " " + r.message + "\n";
  return text;
}

bool ServiceHarness::has_log(const std::string& level, const std::string& message) const {
  return count_logs(level, message) > 0;
}

int ServiceHarness::count_logs(const std::string& level, const std::string& message) const {
  int n = 0;
  // Each match adds 1, and the message must be equal in full, not just contained.
  for (const auto& r : logs()) n += r.level == level && r.message == message;
  return n;
}

DaemonStatus ServiceHarness::status() const {
  auto guard = state->status.lock();
  if (!guard) throw std::runtime_error(guard.error());
  // Returns a copy, so the lock is held only for the read and callers can poll without blocking
  // the service's threads.
  return **guard;
}

std::vector<std::string> ServiceHarness::emitted(const std::string& event) const {
  std::vector<std::string> out;
  // Strings come without quotes and other payloads as JSON text, so a null payload reads "null".
  for (const auto& e : host->events_named(event)) out.push_back(e.payload.is_string() ? e.payload.get<std::string>() : e.payload.dump());
  return out;
}

std::uint64_t ServiceHarness::exited_generation() const {
  auto guard = state->exited_generation.lock();
  if (!guard) throw std::runtime_error(guard.error());
  return **guard;
}

bool ServiceHarness::eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it is checked at least once, and once more
  // after the last sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool ServiceHarness::status_becomes(DaemonStatus::Kind kind, std::chrono::milliseconds limit) const {
  // Samples the status every 10 ms, so a state that passes more quickly can go unseen.
  return eventually([&] { return status().is(kind); }, limit);
}

}  // namespace orvanta::service::test
