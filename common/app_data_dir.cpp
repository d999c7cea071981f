#include "common/app_data_dir.h"

#include <string>

namespace orvanta {

namespace fs = std::filesystem;

Result<fs::path> app_data_dir(const EnvironmentLookup& env, DataDirRule rule) {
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
