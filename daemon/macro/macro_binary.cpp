#include "macro/macro_binary.h"

namespace orvanta::daemon::macro {

namespace {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

}  // namespace

std::size_t op_byte_length(OpKind kind) { return kind == OpKind::Sleep ? 8 : 12; }

std::vector<std::uint8_t> macro_op_bytes(const MacroOps& ops) {
  std::vector<std::uint8_t> out;
  out.reserve(ops.size() * 12);
  for (const MacroOp& op : ops) {
    put_u16(out, static_cast<std::uint16_t>(op_byte_length(op.kind)));
    put_u16(out, op_number(op.kind));
    if (op.kind == OpKind::Sleep) {
      put_u16(out, static_cast<std::uint16_t>(op.value));
      put_u16(out, 0);
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(op.super_source));
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(op.box));
    out.push_back(0);
    if (is_fixed_point(op.kind)) {
      put_u32(out, static_cast<std::uint32_t>(fixed_point_value(op.kind, op.value)));
    } else if (op.kind == OpKind::BoxInput) {
      put_u16(out, static_cast<std::uint16_t>(op.value));
      put_u16(out, 0);
    } else {
      // Unused bytes are written as zeros.
      put_u32(out, op.value != 0 ? 1u : 0u);
    }
  }
  return out;
}

}  // namespace orvanta::daemon::macro
