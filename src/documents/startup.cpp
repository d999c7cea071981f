/*
 * Reads the preferences file once at start-up and hands the result, with the recent files and the
 * picked paths, to the host as shared records. load_startup_state runs the other two functions in
 * turn, passing the flag the first one read into the second.
 */
#include "documents/startup.h"

#include <memory>

#include "documents/preferences.h"
#include "documents/recent_files.h"
#include "documents/state.h"

namespace orvanta::documents {

Result<bool> read_startup_preferences(const std::filesystem::path& data_dir) {
  return load_preferences(data_dir / kPreferencesFile);
}

void register_startup_state(const host::AppHandle& app, const std::filesystem::path& data_dir, bool menu_bar_icon) {
  app.manage(std::make_shared<PreferencesState>(data_dir / kPreferencesFile, menu_bar_icon));
  const auto recent_file = data_dir / kRecentFilesFile;
  app.manage(std::make_shared<RecentFilesState>(recent_file, load_recent_files(recent_file)));
  app.manage(std::make_shared<AllowedPaths>());
}

Status load_startup_state(const host::AppHandle& app, const std::filesystem::path& data_dir,
                          const std::function<Status(const host::AppHandle&)>& create_tray) {
  auto menu_bar_icon = read_startup_preferences(data_dir);
  if (!menu_bar_icon) return fail(menu_bar_icon.error());
  // An empty `create_tray` is skipped, yet the flag is still registered as stored.
  if (*menu_bar_icon && create_tray) {
    if (auto created = create_tray(app); !created) return created;
  }
  register_startup_state(app, data_dir, *menu_bar_icon);
  return success();
}

}  // namespace orvanta::documents
