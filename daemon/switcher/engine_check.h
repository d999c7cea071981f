#pragma once
// Why a recall or capture cannot use a SuperSource engine of the target switcher, in the user's words.
#include <optional>
#include <string>

#include "switcher/switcher.h"

namespace orvanta::daemon {

struct EngineRefusal {
  int status;  // HTTP status: 409 while the switcher is not connected, 400 for an engine it lacks
  std::string message;
};

inline std::optional<EngineRefusal> engine_refusal(const Switcher& switcher, int engine) {
  const int count = switcher.super_source_count();
  if (engine < count) return std::nullopt;
  const SwitcherStatus status = switcher.status();
  // A switcher still connecting has reported no SuperSources yet; saying it has none would mislead.
  if (status.connection != "connected") return EngineRefusal{409, "The switcher is not connected yet."};
  return EngineRefusal{400, "SuperSource " + std::to_string(engine + 1) + " is not available on this switcher" +
                                (count > 0 ? " (it has " + std::to_string(count) + ")." : ".")};
}

}  // namespace orvanta::daemon
