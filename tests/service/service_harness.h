#pragma once
// A Shell's service side under test: a fake host with shrunken times, the real logger writing into a
// temporary folder, and a folder standing in for the Shell's own, holding "orvanta-daemon" (the real
// service or the scriptable stand-in) that start_daemon launches.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_host.h"
#include "poison.h"
#include "service/daemon_state.h"
#include "temp_dir.h"

namespace orvanta::service::test {

using nlohmann::json;

enum class Stand { Fake,
                   Real };

// Times short enough for process tests, long enough for a real process to start on a slow machine.
Timings quick_timings();

using testing::poison;

struct LogRecord {
  std::string level, source, message;
};

class ServiceHarness {
 public:
  explicit ServiceHarness(Stand stand = Stand::Fake, Timings timings = quick_timings());
  ~ServiceHarness();  // quits and stops whatever service is left

  // Replaces the stand-in's script (see fake_daemon.cpp).
  void script(const std::string& text) const;
  std::vector<json> launches() const;
  std::vector<std::string> connections() const;
  int status_requests() const;
  int service_pid() const;  // of the process in `child`; 0 when there is none

  // The records written since this harness was made.
  std::vector<LogRecord> logs() const;
  static std::vector<LogRecord> all_logs();
  static const std::filesystem::path& logs_dir();
  bool has_log(const std::string& level, const std::string& message) const;
  std::string log_text() const;  // for failure messages
  int count_logs(const std::string& level, const std::string& message) const;

  DaemonStatus status() const;
  std::vector<std::string> emitted(const std::string& event) const;
  std::uint64_t exited_generation() const;

  // Polls `done` every 10 ms; false when `limit` passed first.
  static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool status_becomes(DaemonStatus::Kind kind, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  testing::TempDir root{"orvanta-service"};
  std::filesystem::path shell_dir, data_dir;
  std::shared_ptr<testing::FakeHost> host;
  host::AppHandle app;
  std::shared_ptr<DaemonState> state;
  // Shared with the registered menu hook, which may outlive the harness in a lingering thread.
  std::shared_ptr<std::atomic<int>> menu_refreshes = std::make_shared<std::atomic<int>>(0);

 private:
  std::size_t log_mark_ = 0;
};

}  // namespace orvanta::service::test
