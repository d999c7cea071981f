#pragma once
// Test support: starts the real orvanta-daemon on a free loopback port with its own temporary data
// folder, waits for its readiness line, and lets a test talk to it, stop it, kill it and restart it
// on the same data. Reusable by any test that needs a running service.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "free_port.h"
#include "temp_dir.h"

namespace orvanta::testing {

struct DaemonOptions {
  std::filesystem::path executable;     // default: <ORVANTA_BIN_DIR>/orvanta-daemon
  std::filesystem::path data_dir;       // default: <temp>/presets
  std::filesystem::path settings_path;  // default: <temp>/settings.json
  int port = 0;                         // 0: a free port
  bool exit_on_stdin_close = true;
  std::optional<std::string> host;  // ORVANTA_HOST; none leaves it unset
  std::map<std::string, std::string> extra_env;
  std::chrono::milliseconds ready_timeout{10000};
};

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // exit code, or the signal number
};

class DaemonProcess {
 public:
  explicit DaemonProcess(DaemonOptions options = {});
  ~DaemonProcess();
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;

  // Launches and waits for ORVANTA_DAEMON_READY; false (with stderr collected) when the process
  // ends first or the wait times out. When the port was picked here and another process took it
  // before the service could bind it, starts again on a fresh port (port() then changes).
  bool start();
  // Launches without waiting for readiness (for tests of failed starts).
  void spawn();

  int port() const { return options_.port; }
  int pid() const { return pid_; }
  const DaemonOptions& options() const { return options_; }
  std::filesystem::path data_dir() const { return options_.data_dir; }
  std::filesystem::path settings_path() const { return options_.settings_path; }

  void write_stdin(const std::string& text);
  void close_stdin();
  void send_signal(int signal);
  // Waits for the process to end; none on time-out.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout);
  bool running();

  std::vector<std::string> stdout_lines() const;
  std::vector<std::string> stderr_lines() const;
  std::string stderr_text() const;

 private:
  void reap_readers();

  DaemonOptions options_;
  std::optional<TempDir> temp_;
  int pid_ = -1;
  int stdin_fd_ = -1;
  std::optional<ExitStatus> exit_;
  std::thread out_reader_;
  std::thread err_reader_;
  mutable std::mutex mutex_;
  std::vector<std::string> out_lines_;
  std::vector<std::string> err_lines_;
  bool ready_ = false;
  bool port_chosen_here_ = false;  // a port found free may be taken before the service binds it
};

}  // namespace orvanta::testing
