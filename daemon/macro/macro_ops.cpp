/*
 * Holds the per-kind facts that the binary and XML writers share: the stored number, the XML
 * names, and whether a value is a flag, an input, a wait or scaled geometry. Values stay in
 * switcher units until fixed_point_value converts them, and units_from_fixed_point undoes that
 * when a stored macro is read.
 */
#include "macro/macro_ops.h"

#include <cmath>

namespace orvanta::daemon::macro {

// Numbers must stay distinct, since reading a stored op takes the first kind whose number matches.
std::uint16_t op_number(OpKind kind) {
  switch (kind) {
    case OpKind::BoxEnable: return 0x01A0;
    case OpKind::BoxInput: return 0x01A1;
    case OpKind::BoxX: return 0x01A2;
    case OpKind::BoxY: return 0x01A3;
    case OpKind::BoxSize: return 0x01A4;
    case OpKind::BoxMaskEnable: return 0x01A5;
    case OpKind::BoxMaskTop: return 0x01A6;
    case OpKind::BoxMaskBottom: return 0x01A7;
    case OpKind::BoxMaskLeft: return 0x01A8;
    case OpKind::BoxMaskRight: return 0x01A9;
    case OpKind::Sleep: return 0x0007;
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind is missing from the switch.
  return 0x0007;
}

std::string_view op_xml_id(OpKind kind) {
  switch (kind) {
    case OpKind::BoxEnable: return "SuperSourceV2BoxEnable";
    case OpKind::BoxInput: return "SuperSourceV2BoxInput";
    case OpKind::BoxX: return "SuperSourceV2BoxXPosition";
    case OpKind::BoxY: return "SuperSourceV2BoxYPosition";
    case OpKind::BoxSize: return "SuperSourceV2BoxSize";
    case OpKind::BoxMaskEnable: return "SuperSourceV2BoxMaskEnable";
    case OpKind::BoxMaskTop: return "SuperSourceV2BoxMaskTop";
    case OpKind::BoxMaskBottom: return "SuperSourceV2BoxMaskBottom";
    case OpKind::BoxMaskLeft: return "SuperSourceV2BoxMaskLeft";
    case OpKind::BoxMaskRight: return "SuperSourceV2BoxMaskRight";
    case OpKind::Sleep: return "MacroSleep";
  }
  return "MacroSleep";
}

std::string_view op_value_attribute(OpKind kind) {
  switch (kind) {
    case OpKind::BoxEnable:
    case OpKind::BoxMaskEnable: return "enable";
    case OpKind::BoxInput: return "input";
    case OpKind::BoxX: return "xPosition";
    case OpKind::BoxY: return "yPosition";
    case OpKind::BoxSize: return "size";
    case OpKind::BoxMaskTop: return "top";
    case OpKind::BoxMaskBottom: return "bottom";
    case OpKind::BoxMaskLeft: return "left";
    case OpKind::BoxMaskRight: return "right";
    case OpKind::Sleep: return "frames";
  }
  return "frames";
}

bool is_flag(OpKind kind) { return kind == OpKind::BoxEnable || kind == OpKind::BoxMaskEnable; }

// Defined by exclusion, so a newly added kind counts as geometry until it is ruled out here.
bool is_fixed_point(OpKind kind) {
  return kind != OpKind::Sleep && kind != OpKind::BoxInput && !is_flag(kind);
}

namespace {

double units_per_file_unit(OpKind kind) { return (kind == OpKind::BoxX || kind == OpKind::BoxY) ? 100.0 : 1000.0; }

}  // namespace

// An x of 150 is 1.5 in the file and gives 98304; a size of 500 is 0.5 and gives 32768.
std::int32_t fixed_point_value(OpKind kind, int units) {
  return static_cast<std::int32_t>(std::llround(units * 65536.0 / units_per_file_unit(kind)));
}

// One unit spans at least 65 fixed-point steps, so rounding to the nearest restores the unit
// written: x = 1 is stored as 655, which reads back as 0.9995 and rounds to 1.
int units_from_fixed_point(OpKind kind, std::int32_t fixed) {
  return static_cast<int>(std::lround(fixed * units_per_file_unit(kind) / 65536.0));
}

}  // namespace orvanta::daemon::macro
