#pragma once
// The documents module's shared records, registered once at start-up and reached through the
// application handle: `app.state<PreferencesState>()` and so on.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "util/mutex.h"

namespace orvanta::documents {

struct PreferencesState {
  PreferencesState(std::filesystem::path file, bool menu_bar_icon)
      : path(std::move(file)), menu_bar_icon(menu_bar_icon) {}
  const std::filesystem::path path;  // <data dir>/preferences.json
  Mutex<bool> menu_bar_icon;         // always what the file last received
};

struct RecentFilesState {
  RecentFilesState(std::filesystem::path file, std::vector<std::string> list)
      : path(std::move(file)), files(std::move(list)) {}
  const std::filesystem::path path;       // <data dir>/recent-files.json
  Mutex<std::vector<std::string>> files;  // most recent first, compared as exact text
};

// Paths the user picked in the open or save dialog during this run. The page may save to and read
// only these, so it cannot reach arbitrary files. The set only grows and is never stored.
class AllowedPaths {
 public:
  void add(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.insert(path);
  }
  // Exact text: the page hands back the very string the dialog gave it.
  bool contains(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_.count(path) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace orvanta::documents
