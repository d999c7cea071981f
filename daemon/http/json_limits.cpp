#include "http/json_limits.h"

#include <string>

namespace orvanta::daemon::http {

std::size_t json_nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<Json> parse_client_json(std::string_view text) {
  if (json_nesting_depth(text) > kMaxJsonDepth) {
    return Error{"The request body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels."};
  }
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Error{"The request body is not valid JSON."};
  return Result<Json>(std::move(value));
}

}  // namespace orvanta::daemon::http
