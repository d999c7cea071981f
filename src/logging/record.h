#pragma once
// The pure part of the log: which records are kept and the exact text of one record line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logging/log.h"

namespace orvanta::logging {

inline constexpr std::size_t kMessageLimit = 1024;  // Unicode scalar values kept of each message

// Only the levels at or above Info and the Shell's own three sources are written.
bool is_accepted(Level level, std::string_view source);

// "ERROR", "WARN", "INFO", ... as the record's `level` member spells it.
std::string_view level_name(Level level);

// The first `limit` Unicode scalar values of `text`. Malformed UTF-8 is first replaced (one U+FFFD
// per maximal ill-formed sequence), so the result is valid UTF-8 and never ends mid-character.
std::string cut_to_scalar_values(std::string_view text, std::size_t limit);

// One record: the compact JSON object {"level","message","source","timestampMs"} and a line feed.
std::string format_record(Level level, std::string_view source, std::string_view message,
                          std::int64_t timestamp_ms);

// Wall-clock milliseconds since the Unix epoch, 0 when the clock is set before it.
std::int64_t wall_clock_ms();

}  // namespace orvanta::logging
