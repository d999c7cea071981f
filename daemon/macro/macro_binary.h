#pragma once
// The op list as the switcher stores it in a macro slot: the ops one after another, little-endian,
// with no header, count or terminator.
#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "macro/macro_ops.h"

namespace orvanta::daemon::macro {

std::vector<std::uint8_t> macro_op_bytes(const MacroOps& ops);

// A stored list read back as ops. Only the ops macro_op_bytes writes are understood: anything else
// (another op, a length that does not fit) is refused with a sentence naming where it sits.
Result<MacroOps> macro_ops_from_bytes(std::span<const std::uint8_t> bytes);

// Bytes one op takes in the stored list.
std::size_t op_byte_length(OpKind kind);

}  // namespace orvanta::daemon::macro
