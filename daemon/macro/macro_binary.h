#pragma once
// The op list as the switcher stores it in a macro slot: the ops one after another, little-endian,
// with no header, count or terminator.
#include <cstdint>
#include <vector>

#include "macro/macro_ops.h"

namespace orvanta::daemon::macro {

std::vector<std::uint8_t> macro_op_bytes(const MacroOps& ops);

// Bytes one op takes in the stored list.
std::size_t op_byte_length(OpKind kind);

}  // namespace orvanta::daemon::macro
