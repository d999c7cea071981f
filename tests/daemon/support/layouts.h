#pragma once
// Test support: BoxRecords, SuperSourceRecords and motion records as the Editor sends them.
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

}  // namespace orvanta::testing
