#include "logging/record.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "util/utf8.h"

namespace orvanta::logging {

bool is_accepted(Level level, std::string_view source) {
  const bool level_kept = level == Level::Error || level == Level::Warn || level == Level::Info;
  return level_kept && (source == "daemon" || source == "host" || source == "atem");
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "INFO";
}

std::string cut_to_scalar_values(std::string_view text, std::size_t limit) {
  // Each scalar value takes at most four bytes, so nothing past that prefix can be kept; skipping it
  // keeps huge messages cheap.
  std::string valid = utf8_lossy(text.substr(0, limit * 4));
  // In valid UTF-8 every scalar value starts with a byte that is not a continuation byte (10xxxxxx).
  std::size_t kept = 0;
  for (std::size_t at = 0; at < valid.size(); ++at) {
    if ((static_cast<unsigned char>(valid[at]) & 0xC0) == 0x80) continue;
    if (kept == limit) {
      valid.resize(at);
      break;
    }
    ++kept;
  }
  return valid;
}

std::string format_record(Level level, std::string_view source, std::string_view message,
                          std::int64_t timestamp_ms) {
  // ordered_json keeps insertion order, which here is also the members' name order.
  nlohmann::ordered_json record;
  record["level"] = level_name(level);
  record["message"] = cut_to_scalar_values(message, kMessageLimit);
  record["source"] = std::string(source);
  record["timestampMs"] = timestamp_ms;
  std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line.push_back('\n');
  return line;
}

std::int64_t wall_clock_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace orvanta::logging
