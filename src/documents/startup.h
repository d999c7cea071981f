#pragma once
// The documents module's part of start-up: the stored preferences, then (after the menu-bar icon has
// been created when it is on) the shared records for preferences, recent files and picked paths.
#include <filesystem>
#include <functional>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::documents {

inline constexpr const char* kPreferencesFile = "preferences.json";
inline constexpr const char* kRecentFilesFile = "recent-files.json";

// The stored `menuBarIcon`, or "Could not read preferences: …" (with the reader's line and column).
Result<bool> read_startup_preferences(const std::filesystem::path& data_dir);

// Registers PreferencesState, loads the recent list (never fails) and registers RecentFilesState, and
// registers AllowedPaths unless the host already has one.
void register_startup_state(const host::AppHandle& app, const std::filesystem::path& data_dir, bool menu_bar_icon);

// Both of the above with `create_tray` between them, called only when the stored `menuBarIcon` is true;
// its failure ends start-up with its message and registers nothing.
Status load_startup_state(const host::AppHandle& app, const std::filesystem::path& data_dir,
                          const std::function<Status(const host::AppHandle&)>& create_tray);

}  // namespace orvanta::documents
