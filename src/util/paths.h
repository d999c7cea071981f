#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "common/result.h"

namespace orvanta {

inline constexpr const char* kBundleId = "app.orvanta.Orvanta";

// <platform data root>/<bundle id>: ~/Library/Application Support on macOS, $XDG_DATA_HOME or
// ~/.local/share elsewhere. `env` is the process environment (passed in so tests can vary it).
Result<std::filesystem::path> app_data_dir(const std::map<std::string, std::string>& env);

// Creates `dir` and its missing parents; fails with the operating system's message.
Status ensure_directory(const std::filesystem::path& dir);

std::map<std::string, std::string> current_environment();

}  // namespace orvanta
