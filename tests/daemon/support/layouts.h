#pragma once
// Test support: BoxRecords and SuperSourceRecords as the Editor sends them.
#include <nlohmann/json.hpp>

namespace orvanta::testing {

using OJson = nlohmann::ordered_json;

inline OJson box_record(int id, bool enabled, int source, int x, int y, int size, int crop_top = 0, int crop_right = 0,
                        int crop_bottom = 0, int crop_left = 0) {
  return OJson{{"id", id},           {"enabled", enabled},     {"source", source},
               {"x", x},             {"y", y},                 {"size", size},
               {"cropTop", crop_top}, {"cropRight", crop_right}, {"cropBottom", crop_bottom},
               {"cropLeft", crop_left}};
}

// Four boxes: box 1 full screen on input `source`, the others off.
inline OJson full_screen_layout(int source) {
  OJson boxes = OJson::array();
  boxes.push_back(box_record(0, true, source, 0, 0, 1000));
  for (int i = 1; i < 4; ++i) boxes.push_back(box_record(i, false, i + 1, 0, 0, 400));
  return OJson{{"id", 0}, {"boxes", boxes}};
}

// A motion record with one duration for every box.
inline OJson uniform_motion(int duration_ms) {
  OJson boxes = OJson::array();
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(OJson{{"live", box_record(i, true, i + 1, 0, 0, 400)},
                          {"delayMs", 0},
                          {"durationMs", duration_ms},
                          {"easing", "linear"},
                          {"sourceTransition", "cut-midpoint"},
                          {"cutPoint", 0.5},
                          {"entryBehavior", "nearest-edge"},
                          {"exitBehavior", "nearest-edge"},
                          {"entryScaleFromZero", false},
                          {"exitScaleToZero", false}});
  }
  return OJson{{"masterDurationMs", duration_ms}, {"boxes", boxes}};
}

}  // namespace orvanta::testing
