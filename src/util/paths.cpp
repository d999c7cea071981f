#include "util/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace orvanta {

namespace fs = std::filesystem;

Result<fs::path> app_data_dir(const std::map<std::string, std::string>& env) {
  auto get = [&](const char* name) -> std::string {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  const std::string home = get("HOME");
#ifdef __APPLE__
  if (home.empty()) return fail("No home directory: HOME is not set");
  return fs::path(home) / "Library" / "Application Support" / kBundleId;
#else
  const std::string xdg = get("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / kBundleId;
  if (home.empty()) return fail("No home directory: HOME is not set");
  return fs::path(home) / ".local" / "share" / kBundleId;
#endif
}

Status ensure_directory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  if (!fs::is_directory(dir, ec)) return fail(std::strerror(ENOTDIR));
  return success();
}

std::map<std::string, std::string> current_environment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    env.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
  }
  return env;
}

}  // namespace orvanta
