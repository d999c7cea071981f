/*
 * Asks the platform for the running program's path and resolves it to a canonical one, turning a
 * failure of either step into an error the user can read.
 */
#include "common/own_executable.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif

#include <system_error>

namespace orvanta {

namespace fs = std::filesystem;

Result<fs::path> own_executable() {
  std::error_code ec;
#ifdef __APPLE__
  char buffer[4096];
  std::uint32_t size = sizeof buffer;
  // Nonzero means the path did not fit the buffer.
  if (_NSGetExecutablePath(buffer, &size) != 0) return fail("Could not find the program's own path: it is too long");
  fs::path self = fs::canonical(fs::path(buffer), ec);
#else
  fs::path self = fs::canonical("/proc/self/exe", ec);
#endif
  if (ec) return fail("Could not find the program's own path: " + ec.message());
  return self;
}

}  // namespace orvanta
