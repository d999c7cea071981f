#pragma once
// The switcher connection as the background service reports it, and the Shell's last sight of it.
#include <optional>
#include <string>

#include "common/result.h"

namespace orvanta::service {

struct AtemStatus {
  std::string mode;        // "connected" when a real switcher is the target
  std::string connection;  // "connected" / "connecting"; anything else is not connected
  std::optional<std::string> product_identifier;
  std::optional<std::string> connected_host;

  bool operator==(const AtemStatus&) const = default;
};

struct AtemObservation {
  std::optional<AtemStatus> last_status;  // kept when later polls fail
  bool reachable = false;                 // the last poll succeeded
};

// Parses the body of GET /api/v1/status. Unknown members are ignored; a repeated member is an error.
// Fails with "Invalid ATEM status: {reader's description}".
Result<AtemStatus> parse_atem_status(const std::string& body);

}  // namespace orvanta::service
