#pragma once
// One step of a switcher macro: a SuperSource box field set to a value, or a wait of whole switcher
// frames. Values are held in our switcher units (box_state.h); the file's own scales are derived.
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::daemon::macro {

enum class OpKind {
  BoxEnable,
  BoxInput,
  BoxX,
  BoxY,
  BoxSize,
  BoxMaskEnable,
  BoxMaskTop,
  BoxMaskBottom,
  BoxMaskLeft,
  BoxMaskRight,
  Sleep,
};

struct MacroOp {
  OpKind kind = OpKind::Sleep;
  int super_source = 0;  // engine, 0 = SuperSource 1
  int box = 0;           // 0..3
  // Enable kinds: 0/1; input: the switcher input id; geometry: switcher units; Sleep: frames.
  int value = 0;
  bool operator==(const MacroOp&) const = default;
};

using MacroOps = std::vector<MacroOp>;

// Every kind, so that a stored op's number can be read back through op_number.
inline constexpr OpKind kOpKinds[] = {
    OpKind::BoxEnable,
    OpKind::BoxInput,
    OpKind::BoxX,
    OpKind::BoxY,
    OpKind::BoxSize,
    OpKind::BoxMaskEnable,
    OpKind::BoxMaskTop,
    OpKind::BoxMaskBottom,
    OpKind::BoxMaskLeft,
    OpKind::BoxMaskRight,
    OpKind::Sleep,
};

// The op's number in the switcher's stored form and its `id` in the file.
std::uint16_t op_number(OpKind kind);
std::string_view op_xml_id(OpKind kind);
// The attribute holding the op's value in the file ("xPosition", "enable", "frames", ...).
std::string_view op_value_attribute(OpKind kind);

bool is_flag(OpKind kind);
bool is_fixed_point(OpKind kind);  // geometry: stored as a 16.16 fixed-point number

// A geometry value in the file's scale as 16.16 fixed point: x and y are hundredths, size and the
// masks thousandths of the file's numbers.
std::int32_t fixed_point_value(OpKind kind, int units);
// The reverse: a stored 16.16 value back in switcher units, to the nearest unit.
int units_from_fixed_point(OpKind kind, std::int32_t fixed);

}  // namespace orvanta::daemon::macro
