#include "logging/record.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>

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
  // Almost every message is short valid text: no byte count past the limit, nothing to replace.
  if (text.size() <= limit && is_valid_utf8(text)) return std::string(text);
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

namespace {

// Appends `text` (valid UTF-8) as the inside of a JSON string: the escapes JSON requires, every other
// character as its own UTF-8 bytes. Written by hand because the logger formats a record per line on
// the caller's thread, and a general JSON value costs several allocations per member.
// True when one of the eight bytes of `word` is a control character, '"' or '\\'. Each test is the
// exact any-byte form (no false negatives, no false positives).
bool word_needs_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const bool below_space = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
  return below_space || has_zero(word ^ (kOnes * '"')) || has_zero(word ^ (kOnes * '\\'));
}

void append_json_string_body(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      if (!word_needs_escape(word)) {
        at += 7;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.substr(plain_from, at - plain_from));
    plain_from = at + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
  }
  out.append(text.substr(plain_from));
}

}  // namespace

std::string format_record(Level level, std::string_view source, std::string_view message,
                          std::int64_t timestamp_ms) {
  const std::string kept = cut_to_scalar_values(message, kMessageLimit);
  const std::string source_text = is_valid_utf8(source) ? std::string(source) : utf8_lossy(source);
  char timestamp[24];
  const auto [timestamp_end, ignored] = std::to_chars(timestamp, timestamp + sizeof timestamp, timestamp_ms);
  std::string line;
  line.reserve(64 + kept.size() + source_text.size());
  // Members in name order, compact, one line.
  line += R"({"level":")";
  line += level_name(level);
  line += R"(","message":")";
  append_json_string_body(line, kept);
  line += R"(","source":")";
  append_json_string_body(line, source_text);
  line += R"(","timestampMs":)";
  line.append(timestamp, timestamp_end);
  line += "}\n";
  return line;
}

std::int64_t wall_clock_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace orvanta::logging
