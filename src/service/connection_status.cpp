/*
 * Polls the background service for its switcher status on a detached thread and turns the answers
 * into log lines and menu refreshes. Each round of follow_connection checks the daemon status,
 * fetches without holding a lock, checks again and hands a still valid result to observe_atem,
 * which updates the shared observation under the atem lock. The decisions sit in
 * record_observation, which works on plain values. For restarts, reconnect_host picks the address
 * from an earlier status and reconnect_atem posts it.
 */
#include "service/connection_status.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "service/daemon_state.h"
#include "service/status_menu_hook.h"

namespace orvanta::service {

using logging::Level;

Result<AtemStatus> get_atem_status(const ServiceClient& client, const std::string& base_url) {
  const std::string url = base_url + "/api/v1/status";
  auto response = client.get(url);
  if (!response) return fail(response.error());
  if (response->status < 200 || response->status > 299) return fail(http_status_error(response->status, url));
  return parse_atem_status(response->body);
}

Status reconnect_atem(const ServiceClient& client, const std::string& base_url, const std::string& host) {
  const std::string body = nlohmann::json{{"host", host}}.dump();
  auto response = client.post_json(base_url + "/api/v1/connection", body);
  if (!response) return fail("Could not reconnect to the ATEM: " + response.error());
  if (response->status >= 200 && response->status <= 299) return success();

  // The reason starts as the status code and phrase and gives way to the body's "error" string
  // when there is one. A body that is not JSON parses to a discarded value, which is not an
  // object, so the default stays.
  std::string reason = "HTTP " + std::to_string(response->status);
  if (auto phrase = http_reason_phrase(response->status); !phrase.empty()) reason += " " + phrase;
  auto answer = nlohmann::json::parse(response->body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_object()) {
    auto error = answer.find("error");
    if (error != answer.end() && error->is_string()) reason = error->get<std::string>();
  }
  return fail("The daemon restarted, but the ATEM did not reconnect: " + reason);
}

Result<std::optional<std::string>> reconnect_host(const std::optional<AtemStatus>& previous) {
  if (!previous || previous->mode != "connected" || previous->connection != "connected")
    return std::optional<std::string>{};
  if (!previous->connected_host || previous->connected_host->empty())
    return fail("Cannot restart: the connected ATEM address is unavailable.");
  return previous->connected_host;
}

// Traced from an empty observation: a first success logs Info and flags the menu, the same status
// again does neither, a failure then logs Warn and flags the menu, and a second failure does
// neither. Recovery with an unchanged status flags the menu without a log line.
ObservationChange record_observation(AtemObservation& observation, const Result<AtemStatus>& result) {
  ObservationChange change;
  if (!result) {
    change.menu_may_change = observation.reachable;
    // Only the first failure of a series is worth a line.
    if (observation.reachable) change.log_line = {{Level::Warn, "Could not refresh status: " + result.error()}};
    observation.reachable = false;
    return change;
  }
  const AtemStatus& status = *result;
  // A reference into the observation, so the comparisons below must run before last_status is
  // overwritten.
  const auto& last = observation.last_status;
  if (!last || last->mode != status.mode || last->connection != status.connection)
    change.log_line = {{Level::Info, "Connection state: " + status.connection + " (" + status.mode + ")"}};
  change.menu_may_change = !(observation.reachable && last && *last == status);
  observation.last_status = status;
  observation.reachable = true;
  return change;
}

void observe_atem(const host::AppHandle& app, const Result<AtemStatus>& result) {
  DaemonState& state = daemon_state(app);
  ObservationChange change;
  {
    auto guard = state.atem.lock();
    if (!guard) {
      std::cerr << "Could not record ATEM status: " << guard.error() << std::endl;
      return;
    }
    // Only the bookkeeping runs under the atem lock; logging and the menu refresh wait until it is
    // released.
    change = record_observation(**guard, result);
  }
  if (change.log_line) logging::log(change.log_line->first, "atem", change.log_line->second);
  if (change.menu_may_change) report_tray_error(app);
}

namespace {

// Empty when the status lock is poisoned, which ends the thread.
std::optional<bool> service_running(DaemonState& state) {
  auto guard = state.status.lock();
  if (!guard) {
    std::cerr << "Could not read daemon status: " << guard.error() << std::endl;
    return std::nullopt;
  }
  return (*guard)->is_running();
}

void follow_connection(const host::AppHandle& app) {
  DaemonState& state = daemon_state(app);
  while (!state.quitting) {
    // Read before the request, so that a launch which raises the counter while the request is in
    // flight makes the comparison below fail.
    const std::uint64_t generation = state.generation.load();
    auto running = service_running(state);
    if (!running) return;
    if (*running && !state.reconnecting) {
      auto result = get_atem_status(*state.service_client, state.base_url());
      // The request ran without the status lock, so the daemon may have stopped meanwhile and the
      // earlier reading cannot be reused.
      auto still_running = service_running(state);
      if (!still_running) return;
      // An answer from a process that has since been replaced, or taken during a reconnection, is dropped.
      if (*still_running && state.generation == generation && !state.reconnecting) observe_atem(app, result);
    }
    // The wait below looks only at quitting, so status changes that notify the same condition
    // variable do not shorten the pause between polls.
    auto guard = state.status.lock();
    if (!guard) {
      std::cerr << "Could not read daemon status: " << guard.error() << std::endl;
      return;
    }
    // A sleep that quitting cuts short.
    auto slept = state.status.wait_until(*guard, state.status_changed,
                                         std::chrono::steady_clock::now() + app.timings().status_poll,
                                         [&](const DaemonStatus&) { return state.quitting.load(); });
    if (!slept) {
      std::cerr << "Could not read daemon status: " << slept.error() << std::endl;
      return;
    }
  }
}

}  // namespace

Status poll_atem_status(const host::AppHandle& app) {
  try {
    // The thread holds its own copy of the handle, so it does not depend on the caller's
    // reference.
    std::thread([app] { follow_connection(app); }).detach();
  } catch (const std::exception& e) {
    return fail(std::string("Could not start the connection-status thread: ") + e.what());
  }
  return success();
}

}  // namespace orvanta::service
