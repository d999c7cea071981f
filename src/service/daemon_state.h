#pragma once
// The background service's shared record and the operations on it that start-up and the application
// event callback call. Lock order: restart_lock, then status, then atem; child and exited_generation
// are always taken alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/process.h"
#include "service/atem_status.h"
#include "service/daemon_status.h"
#include "service/service_client.h"
#include "util/mutex.h"
#include "common/result.h"

namespace orvanta::service {

using host::AppHandle;

inline constexpr int kServicePort = 8090;
inline constexpr const char* kServiceExecutable = "orvanta-daemon";
inline constexpr const char* kReadyMarker = "ORVANTA_DAEMON_READY";

struct DaemonState {
  DaemonState(std::filesystem::path data_dir, std::shared_ptr<ServiceClient> service_client)
      : data_dir(std::move(data_dir)), service_client(std::move(service_client)) {}

  const std::filesystem::path data_dir;
  const std::shared_ptr<ServiceClient> service_client;

  Mutex<std::unique_ptr<host::ChildProcess>> child;
  Mutex<DaemonStatus> status{DaemonStatus::starting()};
  std::condition_variable status_changed;
  std::atomic<std::uint64_t> generation{0};
  Mutex<std::uint64_t> exited_generation{0};
  std::condition_variable exit_recorded;
  Mutex<Unit> restart_lock;
  Mutex<AtemObservation> atem;
  std::atomic<std::uint64_t> manual_restarts{0};
  std::atomic<bool> reconnecting{false};
  std::atomic<bool> restarting{false};
  std::atomic<bool> quitting{false};
  std::atomic<bool> exit_allowed{false};

  // Fixed in production (port 8090, the folder of the Shell's own executable); tests point these at
  // a free port and a folder holding a stand-in service.
  int port = kServicePort;
  std::optional<std::filesystem::path> executable_dir_override;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port); }

  // Sets quitting (once) and wakes every thread waiting on the status. True for the first call.
  bool begin_quitting();
};

// Launches one service process. `clear_host` starts it connected to no switcher (restarts).
Status start_daemon(const AppHandle& app, bool clear_host);
// Replaces the status, wakes its waiters and refreshes the status menu.
Status set_daemon_status(const AppHandle& app, DaemonStatus status);
// Waits (up to the readiness time) until the service is usable, failed, or quitting began.
Status wait_for_daemon(const AppHandle& app);

// Long-lived threads started once at start-up; each returns at once. Fails when the thread cannot start.
Status poll_atem_status(const AppHandle& app);
Status supervise_daemon(const AppHandle& app);

// Stops the current process: "shutdown" on its stdin, then a kill after the graceful wait.
Status stop_daemon_for_restart(DaemonState& state, const Timings& timings);
// Restart keeping the switcher connection; holds restart_lock throughout.
Status restart_daemon(const AppHandle& app);

// Exit hold-back, called by the application event callback while exit_allowed is not set: the first call
// sets quitting and starts the shutdown thread, which stops the service under restart_lock, sets
// exit_allowed and requests the exit again with `code`. Later calls change nothing.
void request_exit_step(const AppHandle& app, int code);
// The event loop is ending: kill the service if the shutdown never ran and its handle is free.
void final_exit_step(const AppHandle& app);

// The shared record; a programming error (throws) before start-up registered it.
DaemonState& daemon_state(const AppHandle& app);

}  // namespace orvanta::service
