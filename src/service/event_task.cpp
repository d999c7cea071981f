#include "service/event_task.h"

#include <iostream>
#include <string>
#include <system_error>
#include <thread>

#include "logging/log.h"
#include "service/daemon_state.h"
#include "service/output_line.h"
#include "service/status_menu_hook.h"

namespace orvanta::service {

using logging::Level;

namespace {

void on_ready_marker(const AppHandle& app, DaemonState& state, std::uint64_t generation) {
  if (generation != state.generation) return;
  {
    auto guard = state.status.lock();
    if (!guard) {
      std::cerr << "Could not read daemon readiness: " << guard.error() << std::endl;
      return;
    }
    if (!(*guard)->is(DaemonStatus::Kind::Starting)) return;
    **guard = DaemonStatus::running();
  }
  state.status_changed.notify_all();
  logging::log(Level::Info, "daemon", "Background service is ready.");
  report_tray_error(app);
}

void on_termination(const AppHandle& app, DaemonState& state, std::uint64_t generation,
                    std::optional<int> exit_code, std::optional<int> signal) {
  const std::string message = termination_message(exit_code, signal);
  bool unexpected = false;
  {
    auto guard = state.status.lock();
    if (!guard) {
      std::cerr << "Could not read daemon status: " << guard.error() << std::endl;
    } else {
      unexpected = generation == state.generation && !(*guard)->is(DaemonStatus::Kind::Restarting) &&
                   !state.quitting;
      if (unexpected) **guard = DaemonStatus::stopped(message);
    }
  }
  if (unexpected) {
    // The event goes out before the waiters wake: the supervisor they include answers this end with
    // events of its own (the next attempt, or giving up), and the page must read those last.
    if (auto emitted = app.emit("daemon-error", message); !emitted)
      std::cerr << "Could not report daemon failure: " << emitted.error() << std::endl;
    state.status_changed.notify_all();
    logging::log(Level::Error, "daemon", message);
    report_tray_error(app);
  } else {
    logging::log(Level::Info, "daemon", message);
  }

  {
    auto guard = state.exited_generation.lock();
    if (!guard) {
      std::cerr << "Could not record daemon exit: " << guard.error() << std::endl;
      return;
    }
    if (**guard < generation) **guard = generation;
  }
  state.exit_recorded.notify_all();
}

void handle_events(const AppHandle& app, host::ProcessEvents& events, std::uint64_t generation) {
  DaemonState& state = daemon_state(app);
  while (auto event = events.next()) {
    switch (event->kind) {
      case host::ProcessEvent::Kind::Stderr:
        logging::log(Level::Error, "daemon", decode_output_line(event->text));
        break;
      case host::ProcessEvent::Kind::Stdout: {
        const std::string line = decode_output_line(event->text);
        if (line == kReadyMarker) on_ready_marker(app, state, generation);
        else logging::log(Level::Info, "daemon", line);
        break;
      }
      case host::ProcessEvent::Kind::Error:
        logging::log(Level::Error, "daemon", "Process error: " + event->text);
        break;
      case host::ProcessEvent::Kind::Terminated:
        on_termination(app, state, generation, event->exit_code, event->signal);
        break;
    }
  }
}

}  // namespace

void start_event_task(const AppHandle& app, std::unique_ptr<host::ProcessEvents> events, std::uint64_t generation) {
  std::shared_ptr<host::ProcessEvents> shared(std::move(events));
  app.spawn([app, shared, generation]() mutable {
    handle_events(app, *shared, generation);
    // If this copy is the host's last owner, the host (and its pools) must not be destroyed on one of
    // its own pool threads, which could not join itself.
    try {
      std::thread([last = std::move(app)] {}).detach();
    } catch (const std::system_error&) {
      // No thread to hand it to: the copy is dropped here, as it would be without this step.
    }
  });
}

}  // namespace orvanta::service
