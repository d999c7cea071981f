#pragma once
// One SuperSource box in switcher units, as the service holds it for the mock, the ATEM and recalls.
// x: -4800..4800, y: -2700..2700 (y upwards), size: 70..1000, crops: top/bottom 0..18000,
// left/right 0..32000. The ATEM's "cropped" flag is derived: on whenever any crop is non-zero.
#include <algorithm>
#include <array>
#include <cstdint>

namespace orvanta::daemon {

struct BoxState {
  bool enabled = false;
  int source = 0;  // switcher input id
  int x = 0;
  int y = 0;
  int size = 500;
  int crop_top = 0;
  int crop_bottom = 0;
  int crop_left = 0;
  int crop_right = 0;

  bool cropped() const { return crop_top != 0 || crop_bottom != 0 || crop_left != 0 || crop_right != 0; }
  bool operator==(const BoxState&) const = default;
};

inline constexpr int kBoxesPerSuperSource = 4;
using SuperSourceBoxes = std::array<BoxState, kBoxesPerSuperSource>;

// Switcher unit ranges; values outside them are refused at the HTTP boundary.
struct BoxLimits {
  static constexpr int kMaxX = 4800;
  static constexpr int kMaxY = 2700;
  static constexpr int kMinSize = 70;
  static constexpr int kMaxSize = 1000;
  static constexpr int kMaxCropTopBottom = 18000;
  static constexpr int kMaxCropLeftRight = 32000;
};

// The visible output in switcher units: x -1600..1600, y -900..900; a box of size 1000 fills it.
struct OutputUnits {
  static constexpr double kHalfWidth = 1600;
  static constexpr double kHalfHeight = 900;
  static constexpr double kFullSize = 1000;
  // Cropping moves the visible centre by (crop difference)·size / this: a crop unit is 1/10000 of
  // the size in position units (32000 across a box 3.2·size wide, 18000 down one 1.8·size high),
  // and the centre moves half of what is cut away.
  static constexpr double kCropShiftDivisor = 20000;
};

// A copy of `box` with its geometry pulled into the ranges above. Takes anything with BoxState's
// member names (a wire box too), so every place that trusts no outside value clamps alike.
template <class Box>
constexpr Box within_box_limits(Box box) {
  using L = BoxLimits;
  box.x = std::clamp(box.x, -L::kMaxX, L::kMaxX);
  box.y = std::clamp(box.y, -L::kMaxY, L::kMaxY);
  box.size = std::clamp(box.size, L::kMinSize, L::kMaxSize);
  box.crop_top = std::clamp(box.crop_top, 0, L::kMaxCropTopBottom);
  box.crop_bottom = std::clamp(box.crop_bottom, 0, L::kMaxCropTopBottom);
  box.crop_left = std::clamp(box.crop_left, 0, L::kMaxCropLeftRight);
  box.crop_right = std::clamp(box.crop_right, 0, L::kMaxCropLeftRight);
  return box;
}

}  // namespace orvanta::daemon
