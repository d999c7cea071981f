/*
 * Works out which stored presets each engine is showing by comparing its current boxes with the
 * stored layouts. stored_layouts turns preset records into pairs of id and boxes; companion_status
 * then runs boxes_show_layout on each engine against those pairs and builds the JSON record. No
 * state is kept between calls, so the caller holds on to the parsed layouts.
 */
#include "companion/verification.h"

#include "model/box_json.h"

namespace orvanta::daemon::companion {

bool boxes_show_layout(const SuperSourceBoxes& current, const SuperSourceBoxes& layout) {
  for (size_t i = 0; i < current.size(); ++i) {
    const BoxState& a = current[i];
    const BoxState& b = layout[i];
    if (a.enabled != b.enabled) return false;
    // A box that is off on both sides matches whatever its source or position, so two layouts that
    // differ only in a switched-off box both count as shown.
    if (a.enabled && !(a == b)) return false;
  }
  return true;
}

namespace {

// A stored layout as four boxes; boxes it does not name count as switched off.
std::optional<SuperSourceBoxes> stored_layout(const Json& preset) {
  if (!preset.contains("superSource")) return std::nullopt;
  auto entries = parse_super_source(preset["superSource"]);
  if (!entries) return std::nullopt;
  SuperSourceBoxes off{};
  return overlay_boxes(off, *entries);
}

}  // namespace

std::vector<StoredLayout> stored_layouts(const PresetRecords& presets) {
  std::vector<StoredLayout> layouts;
  for (const auto& record : presets) {
    const Json& p = *record;
    if (auto layout = stored_layout(p); layout && p.contains("id") && p["id"].is_string()) {
      layouts.push_back({p["id"].get<std::string>(), *layout});
    }
  }
  return layouts;
}

Json companion_status(const std::vector<StoredLayout>& layouts,
                      const std::vector<std::pair<int, std::optional<SuperSourceBoxes>>>& engines) {
  Json by_engine = Json::object();
  Json ids = Json::array();
  for (const auto& [engine, boxes] : engines) {
    Json verified = Json::array();
    if (boxes) {
      for (const auto& [id, layout] : layouts) {
        if (boxes_show_layout(*boxes, layout)) verified.push_back(id);
      }
    }
    // An engine whose boxes are unknown still gets its key, with an empty list.
    by_engine[std::to_string(engine)] = std::move(verified);
    ids.push_back(engine);
  }
  Json status = Json::object();
  // Read before by_engine is moved from below; without an engine 0 the list is empty.
  status["verifiedPresetIds"] = by_engine.contains("0") ? by_engine["0"] : Json::array();
  status["verifiedPresetIdsBySuperSource"] = std::move(by_engine);
  status["superSourceIds"] = std::move(ids);
  return status;
}

}  // namespace orvanta::daemon::companion
