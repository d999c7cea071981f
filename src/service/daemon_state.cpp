#include "service/daemon_state.h"

#include <stdexcept>

namespace orvanta::service {

bool DaemonState::begin_quitting() {
  const bool first = !quitting.exchange(true);
  // Passing through the status lock orders this wake-up after any waiter's last look at `quitting`,
  // so no waiter can miss it. A poisoned lock still synchronises.
  { auto ignored = status.lock(); }
  status_changed.notify_all();
  return first;
}

DaemonState& daemon_state(const AppHandle& app) {
  auto state = app.state<DaemonState>();
  if (!state) throw std::logic_error("DaemonState is used before start-up registered it");
  return *state;
}

const char* daemon_status_label(const DaemonStatus& status) {
  switch (status.kind) {
    case DaemonStatus::Kind::Starting: return "Daemon: Starting";
    case DaemonStatus::Kind::Running: return "Daemon: Running";
    case DaemonStatus::Kind::Restarting: return "Daemon: Restarting";
    case DaemonStatus::Kind::DevelopmentServer: return "Daemon: Development server";
    case DaemonStatus::Kind::Stopped: return "Daemon: Stopped";
  }
  return "Daemon: Stopped";
}

}  // namespace orvanta::service
