#pragma once
// One SuperSource box in switcher units, as the service holds it for the mock, the ATEM and recalls.
// x: -4800..4800, y: -2700..2700 (y upwards), size: 70..1000, crops: top/bottom 0..18000,
// left/right 0..32000. The ATEM's "cropped" flag is derived: on whenever any crop is non-zero.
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

}  // namespace orvanta::daemon
