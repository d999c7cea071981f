#pragma once
// JSON from clients, read with a bound on nesting. Copying, printing and comparing a parsed value
// recurse once per level, so a body of a few hundred kilobytes nesting 100,000 arrays would run the
// stack out; the depth is measured on the raw text before any value is built.
#include <cstddef>
#include <string_view>

#include "common/result.h"
#include "model/json.h"

namespace orvanta::daemon::http {

// Far beyond any record the service keeps (a preset nests about five levels).
inline constexpr std::size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text`, counting up to `limit + 1` and no further.
// Brackets inside strings do not count; the text need not be valid JSON.
std::size_t json_nesting_depth(std::string_view text, std::size_t limit = kMaxJsonDepth);

// The parsed value; a sentence for the user when the text nests too deep or is not JSON.
Result<Json> parse_client_json(std::string_view text);

}  // namespace orvanta::daemon::http
