#pragma once
// The switcher connection as the Shell follows it: the service's status answer, the last observation,
// and which switcher a restart reconnects.
#include <optional>
#include <string>

#include "host/host.h"
#include "logging/log.h"
#include "service/atem_status.h"
#include "service/service_client.h"
#include "common/result.h"

namespace orvanta::service {

// GET {base_url}/api/v1/status, parsed.
Result<AtemStatus> get_atem_status(const ServiceClient& client, const std::string& base_url);

// POST {base_url}/api/v1/connection with {"host": host}.
Status reconnect_atem(const ServiceClient& client, const std::string& base_url, const std::string& host);

// The host to reconnect after a restart: empty for none, or a failure when a connected switcher has
// no address.
Result<std::optional<std::string>> reconnect_host(const std::optional<AtemStatus>& previous);

struct ObservationChange {
  std::optional<std::pair<logging::Level, std::string>> log_line;  // source "atem"
  bool menu_may_change = false;
};

// The bookkeeping of one poll result, without locks, logging or menus.
ObservationChange record_observation(AtemObservation& observation, const Result<AtemStatus>& result);

// Records `result` in DaemonState.atem, logs the change and refreshes the status menu when needed.
void observe_atem(const host::AppHandle& app, const Result<AtemStatus>& result);

}  // namespace orvanta::service
