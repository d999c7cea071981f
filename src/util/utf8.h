#pragma once
#include <string>
#include <string_view>

namespace orvanta {

bool is_valid_utf8(std::string_view text);

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(std::string_view text);

}  // namespace orvanta
