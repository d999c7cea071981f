#pragma once
// How large the preset library may grow, counted as the bytes of its stored file. The stored file is
// indented as a show file is, one level in the same place, so a show saved from any library the
// service holds is about the same size: the Shell's largest readable show file stays well above this.
// The request body limit is derived from it, so any library the service holds can be sent back whole.
#include <cstddef>
#include <string>

#include "common/result.h"

namespace orvanta::daemon {

// About 6700 ordinary presets: 5000 of them (some 17 MB as compact JSON) take about 36 MB stored.
inline constexpr std::size_t kMaxLibraryBytes = 48u * 1024u * 1024u;

// The library after a change would take `next_bytes`; it held `current_bytes` before. A library that
// grows past the bound is refused; one already past it (written before there was a bound) may shrink.
Status check_library_size(std::size_t next_bytes, std::size_t current_bytes);

// "41.3 MB" (in units of 1024 × 1024 bytes, one decimal, as the body limit's sentence counts).
std::string megabytes_text(std::size_t bytes);

}  // namespace orvanta::daemon
