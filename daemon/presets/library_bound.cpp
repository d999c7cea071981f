#include "presets/library_bound.h"

namespace orvanta::daemon {

std::string megabytes_text(std::size_t bytes) {
  constexpr std::size_t kMegabyte = 1024u * 1024u;
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  // Rounded up, so a library just past the bound never reads as the bound itself.
  const std::size_t tenths = (bytes * 10 + kMegabyte - 1) / kMegabyte;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

Status check_library_size(std::size_t next_bytes, std::size_t current_bytes) {
  if (next_bytes <= kMaxLibraryBytes || next_bytes <= current_bytes) return {};
  return Error{"The preset library would take " + megabytes_text(next_bytes) + ", more than its limit of " +
               megabytes_text(kMaxLibraryBytes) + ", so nothing was stored."};
}

}  // namespace orvanta::daemon
