/*
 * Makes sure a directory exists, and copies the process environment into a map.
 */
#include "util/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace orvanta {

namespace fs = std::filesystem;

Status ensure_directory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  // Success is reported only when the path really is a directory, whatever create_directories made
  // of an existing entry.
  if (!fs::is_directory(dir, ec)) return fail(std::strerror(ENOTDIR));
  return success();
}

std::map<std::string, std::string> current_environment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Splits at the first '=', so "A=b=c" gives "A" the value "b=c"; should a name occur twice,
    // emplace keeps the first.
    if (!eq) continue;
    env.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
  }
  return env;
}

}  // namespace orvanta
