#pragma once
// The shared segment cases (tests/vectors/segments.json) as the service's tests read them: one box's
// move from the switcher's pose to the stage's, sampled at a time.
#include <fstream>
#include <stdexcept>
#include <string>

#include "model/box_state.h"
#include "model/json.h"

namespace orvanta::daemon::testing {

inline Json segment_vectors() {
  const std::string path = std::string(ORVANTA_SOURCE_DIR) + "/tests/vectors/segments.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Json::parse(in);
}

inline BoxState segment_box(const Json& j) {
  BoxState box;
  box.enabled = j.at("enabled").get<bool>();
  box.source = j.at("source").get<int>();
  box.x = j.at("x").get<int>();
  box.y = j.at("y").get<int>();
  box.size = j.at("size").get<int>();
  const auto& crop = j.at("crop");
  box.crop_top = crop.at("top").get<int>();
  box.crop_right = crop.at("right").get<int>();
  box.crop_bottom = crop.at("bottom").get<int>();
  box.crop_left = crop.at("left").get<int>();
  return box;
}

// The uncropped box lies beyond an edge of the output, so nothing of it is seen.
inline bool outside_output(const BoxState& box) {
  using O = OutputUnits;
  const double half_width = O::kHalfWidth * box.size / O::kFullSize;
  const double half_height = O::kHalfHeight * box.size / O::kFullSize;
  return box.x - half_width >= O::kHalfWidth || box.x + half_width <= -O::kHalfWidth ||
         box.y - half_height >= O::kHalfHeight || box.y + half_height <= -O::kHalfHeight;
}

}  // namespace orvanta::daemon::testing
