#pragma once
// Test support: BoxRecords, SuperSourceRecords, motion and preset records as the Editor sends them.
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace orvanta::testing {

using OJson = nlohmann::ordered_json;

inline OJson box_record(int id, bool enabled, int source, int x, int y, int size, int crop_top = 0, int crop_right = 0,
                        int crop_bottom = 0, int crop_left = 0) {
  return OJson{{"id", id}, {"enabled", enabled}, {"source", source}, {"x", x}, {"y", y}, {"size", size}, {"cropTop", crop_top}, {"cropRight", crop_right}, {"cropBottom", crop_bottom}, {"cropLeft", crop_left}};
}

// BoxRecords as GET state shows them on the mock: with the switcher's own crop beside each box's,
// which on the mock is the box's crop, cropped whenever any crop is non-zero.
inline OJson as_reported(OJson boxes) {
  for (auto& box : boxes) {
    const OJson crop{{"top", box["cropTop"]}, {"right", box["cropRight"]}, {"bottom", box["cropBottom"]}, {"left", box["cropLeft"]}};
    bool cropped = false;
    for (const auto& [side, value] : crop.items()) cropped = cropped || value != 0;
    box["cropped"] = cropped;
    box["switcherCrop"] = crop;
  }
  return boxes;
}

// Four boxes: box 1 full screen on input `source`, the others off.
inline OJson full_screen_layout(int source) {
  OJson boxes = OJson::array();
  boxes.push_back(box_record(0, true, source, 0, 0, 1000));
  for (int i = 1; i < 4; ++i) boxes.push_back(box_record(i, false, i + 1, 0, 0, 400));
  return OJson{{"id", 0}, {"boxes", boxes}};
}

// The motion a box has until it is edited, as the Editor writes it: the file the Editor's and the
// Companion module's tests read too, so that the default is written once.
inline const OJson& default_motion() {
  static const OJson fixture = [] {
    const std::string path = std::string(ORVANTA_SOURCE_DIR) + "/tests/vectors/default-box-motion.json";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    return OJson::parse(in);
  }();
  return fixture;
}

// One entry of a motion record's boxes: `poses` (live, and entry and exit where wanted), then the
// default motion with `changes` over it.
inline OJson box_motion(OJson poses, const OJson& changes = OJson::object()) {
  for (const auto& [key, value] : default_motion().at("box").items()) poses[key] = value;
  for (const auto& [key, value] : changes.items()) poses[key] = value;
  return poses;
}

// A motion record with one duration for every box.
inline OJson uniform_motion(int duration_ms) {
  OJson boxes = OJson::array();
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(box_motion(OJson{{"live", box_record(i, true, i + 1, 0, 0, 400)}},
                               OJson{{"durationMs", duration_ms}, {"easing", "linear"}}));
  }
  return OJson{{"masterDurationMs", duration_ms}, {"boxes", boxes}};
}

// A preset as the Editor stores one: four boxes in use, each with its entry, live and exit poses.
inline OJson ordinary_record(int i) {
  OJson boxes = OJson::array();
  OJson motion_boxes = OJson::array();
  for (int b = 0; b < 4; ++b) {
    const OJson live = box_record(b, true, 1 + (i + b) % 8, -800 + 533 * b, 300 - 200 * b, 400 + b * 50, 120 * b, 0, 60, 240);
    boxes.push_back(live);
    motion_boxes.push_back(box_motion(
        OJson{{"entry", box_record(b, true, 1 + b, -4800, 300 - 200 * b, 400, 0, 0, 0, 0)},
              {"live", live},
              {"exit", box_record(b, true, 1 + b, 4800, 300 - 200 * b, 400, 0, 0, 0, 0)}},
        OJson{{"delayMs", 100 * b}, {"durationMs", 800 + i % 400}}));
  }
  return OJson{{"schemaVersion", 1},
               {"id", "3f2b8c1e-7d4a-4b6e-9c2f-" + std::to_string(100000000000 + i)},
               {"name", "Layout 14:03:" + std::to_string(i % 60) + " interview " + std::to_string(i)},
               {"createdAt", "2025-03-14T09:26:53.589Z"},
               {"updatedAt", "2025-03-14T09:31:12.004Z"},
               {"source", {{"mode", "mock"}, {"productIdentifier", nullptr}, {"apiVersion", nullptr}}},
               {"widescreenGridSubdivisions", 16},
               {"squareGridSubdivisions", 12},
               {"squareGrid", false},
               {"superSource", {{"id", 0}, {"boxes", boxes}}},
               {"motion", {{"masterDurationMs", 1200}, {"boxes", motion_boxes}}}};
}

}  // namespace orvanta::testing
