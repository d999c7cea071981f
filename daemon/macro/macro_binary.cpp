/*
 * Converts a list of macro ops to the switcher's stored bytes and back. Both directions take op
 * numbers and fixed-point scaling from macro_ops and lengths from op_byte_length, so the reader
 * and the writer have to change together. Reading checks one op at a time and stops with an error
 * at the first that does not fit, so the caller gets the whole list or none of it.
 */
#include "macro/macro_binary.h"

#include <optional>
#include <string>

namespace orvanta::daemon::macro {

namespace {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

std::int32_t get_s32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(value);
}

// Reverses op_number by trying the kinds in kOpKinds, so a kind left out of that list could be
// written but not read back.
std::optional<OpKind> kind_of_number(std::uint16_t number) {
  for (const OpKind kind : kOpKinds)
    if (op_number(kind) == number) return kind;
  return std::nullopt;
}

}  // namespace

Result<MacroOps> macro_ops_from_bytes(std::span<const std::uint8_t> bytes) {
  MacroOps ops;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string where = "The macro's step at byte " + std::to_string(at);
    // Indexing a span checks no bounds, so the four header bytes must be there before length and
    // number are read.
    if (bytes.size() - at < 4) return Error{where + " is cut short."};
    const std::size_t length = get_u16(bytes, at);
    const std::uint16_t number = get_u16(bytes, at + 2);
    const auto kind = kind_of_number(number);
    if (!kind) return Error{where + " is of a kind this service does not write (" + std::to_string(number) + ")."};
    // An exact match also makes the length at least 8, so the loop moves forward with each op.
    if (length != op_byte_length(*kind)) return Error{where + " has the length " + std::to_string(length) + "."};
    if (bytes.size() - at < length) return Error{where + " is cut short."};
    MacroOp op;
    op.kind = *kind;
    if (*kind == OpKind::Sleep) {
      op.value = get_u16(bytes, at + 4);
    } else {
      op.super_source = bytes[at + 4];
      op.box = bytes[at + 6];
      // Bytes past a field are junk on a device: only the field itself is read.
      if (is_fixed_point(*kind)) {
        op.value = units_from_fixed_point(*kind, get_s32(bytes, at + 8));
      } else if (*kind == OpKind::BoxInput) {
        op.value = get_u16(bytes, at + 8);
      } else {
        op.value = bytes[at + 8] != 0 ? 1 : 0;
      }
    }
    ops.push_back(op);
    at += length;
  }
  return ops;
}

std::size_t op_byte_length(OpKind kind) { return kind == OpKind::Sleep ? 8 : 12; }

std::vector<std::uint8_t> macro_op_bytes(const MacroOps& ops) {
  std::vector<std::uint8_t> out;
  // 12 is the longer of the two op lengths, so the buffer does not grow while it is filled.
  out.reserve(ops.size() * 12);
  for (const MacroOp& op : ops) {
    // A BoxX op for engine 0, box 1 and value 150 becomes 0C 00 A2 01 00 00 01 00 00 80 01 00:
    // length 12, number 0x01A2, engine, box, then 98304, which is 1.5 in 16.16.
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
