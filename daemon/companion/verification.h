#pragma once
// Which stored presets an engine is showing right now: the boxes match exactly (the same `enabled`
// for every box; for enabled boxes also the same source, position, size and crops).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/box_state.h"
#include "model/json.h"
#include "presets/library_snapshot.h"

namespace orvanta::daemon::companion {

bool boxes_show_layout(const SuperSourceBoxes& current, const SuperSourceBoxes& layout);

// A stored preset's id and its layout as four boxes (the ones it does not name switched off).
struct StoredLayout {
  std::string id;
  SuperSourceBoxes boxes;
};
// The layouts of the stored presets that have an id and a readable layout, in library order: what
// the status compares, made once for each version of the library.
std::vector<StoredLayout> stored_layouts(const PresetRecords& presets);

// The CompanionStatus record for the stored layouts and each engine's current boxes (an engine whose
// boxes are unknown verifies nothing).
Json companion_status(const std::vector<StoredLayout>& layouts,
                      const std::vector<std::pair<int, std::optional<SuperSourceBoxes>>>& engines);

}  // namespace orvanta::daemon::companion
