#pragma once
// Seams to the modules that own the application menu and the menu-bar icon. Each registers its hook in
// the state registry at start-up; while a hook is absent, documents changes only its own files.
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace orvanta::documents {

// Filled by the menu module: rebuilds and installs the application menu (Open Recent) from `recent`.
struct RecentMenuHook {
  std::function<Status(const host::AppHandle&, const std::vector<std::string>& recent)> rebuild;
};

// Filled by the tray module: creates the menu-bar icon with its status menu, and removes it again
// (removing an icon that is already gone is no failure).
struct MenuBarIconHook {
  std::function<Status(const host::AppHandle&)> create;
  std::function<void(const host::AppHandle&)> remove;
};

}  // namespace orvanta::documents
