/*
 * Builds the per-user data path from looked-up variables and a rule alone, joining path parts
 * without touching the disk, so the folder may not exist yet.
 */
#include "common/app_data_dir.h"

namespace orvanta {

namespace fs = std::filesystem;

EnvironmentLookup lookup_in(const std::map<std::string, std::string>& env) {
  return [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

Result<fs::path> app_data_dir(const EnvironmentLookup& env, DataDirRule rule) {
  // Unset becomes an empty string, so unset and empty take the same branches below; an empty path
  // is not absolute.
  auto value = [&](const char* name) {
    const char* text = env(name);
    return text ? std::string(text) : std::string();
  };
  if (rule == DataDirRule::Xdg) {
    const fs::path xdg = value("XDG_DATA_HOME");
    if (xdg.is_absolute()) return xdg / kBundleId;
  }
  const std::string home = value("HOME");
  if (home.empty()) return fail("No home directory: HOME is not set");
  if (rule == DataDirRule::MacOS) return fs::path(home) / "Library" / "Application Support" / kBundleId;
  return fs::path(home) / ".local" / "share" / kBundleId;
}

}  // namespace orvanta
