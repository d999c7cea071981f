#pragma once
// Which stored presets an engine is showing right now: the boxes match exactly (the same `enabled`
// for every box; for enabled boxes also the same source, position, size and crops).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/box_state.h"
#include "model/json.h"

namespace orvanta::daemon::companion {

bool boxes_show_layout(const SuperSourceBoxes& current, const SuperSourceBoxes& layout);

// The CompanionStatus record for the stored presets and each engine's current boxes (an engine whose
// boxes are unknown verifies nothing).
Json companion_status(const std::vector<Json>& presets,
                      const std::vector<std::pair<int, std::optional<SuperSourceBoxes>>>& engines);

}  // namespace orvanta::daemon::companion
