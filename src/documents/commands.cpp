/*
 * Carries out the page's commands on show files, the recent list and the preferences. Two lists
 * decide which paths may be touched: saving needs a path in AllowedPaths, reading needs one in the
 * recent list, and a successful read adds its path to AllowedPaths. The recent list and the icon
 * preference sit behind locks, and the functions that change them hold the lock until the file and
 * the menu or icon have followed. Answers are JSON, with null for plain success.
 */
#include "documents/commands.h"

#include <algorithm>

#include "common/own_executable.h"
#include "documents/hooks.h"
#include "documents/launch_at_login.h"
#include "documents/preferences.h"
#include "documents/recent_files.h"
#include "documents/show_file.h"
#include "documents/state.h"
#include "host/login_items.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace orvanta::documents {

using json = nlohmann::ordered_json;

namespace {

// Start-up registers every record before the first command; a missing one is a programming error,
// reported to the page rather than crashing the Shell.
template <class T>
Result<std::shared_ptr<T>> need(const host::AppHandle& app, const char* what) {
  auto state = app.state<T>();
  if (!state) return fail(std::string(what) + " is not available yet");
  return state;
}

}  // namespace

CommandAnswer save_show_file(const host::AppHandle& app, const std::string& path, const std::string& contents) {
  auto allowed = need<AllowedPaths>(app, "The list of picked paths");
  if (!allowed) return fail(allowed.error());
  // The check compares the path text given by the page and comes before anything is written.
  if (!(*allowed)->contains(path)) return fail(kNotPicked);
  auto written = write_show_atomically(path, contents);
  if (!written) return fail(written.error());
  // Text here is a remark on a write that succeeded, so the page gets {"warning": text} as a
  // success and not as a failure.
  if (!written->empty()) return json{{"warning", *written}};
  return json(nullptr);
}

CommandAnswer read_recent_show_file(const host::AppHandle& app, const std::string& path) {
  auto recent = need<RecentFilesState>(app, "The recent files list");
  if (!recent) return fail(recent.error());
  {
    // The inner scope releases the list before the disk is read, so a slow read on a worker does
    // not hold up commands on the main thread that need the list.
    auto files = (*recent)->files.lock();
    if (!files) return fail(files.error());
    const auto& list = **files;
    if (std::find(list.begin(), list.end(), path) == list.end()) return fail(kNotRecent);
  }
  auto text = read_show_text(path, "Could not read recent show: ");
  // A failed read returns before the path is allowed for saving.
  if (!text) return fail(text.error());
  // The show came from the user's own list: saving it again writes straight back to its file.
  if (auto allowed = app.state<AllowedPaths>()) allowed->add(path);
  return json(std::move(*text));
}

CommandAnswer record_recent_file(const host::AppHandle& app, const std::string& path) {
  auto recent = need<RecentFilesState>(app, "The recent files list");
  if (!recent) return fail(recent.error());
  auto allowed = need<AllowedPaths>(app, "The list of picked paths");
  if (!allowed) return fail(allowed.error());
  auto files = (*recent)->files.lock();
  if (!files) return fail(files.error());
  // Only a file the user chose may join the list: a listed file can be read back and saved over.
  const bool listed = std::find((**files).begin(), (**files).end(), path) != (**files).end();
  // A path already listed passes without having been picked in this run, which lets a show from an
  // earlier session move within the list.
  if (!listed && !(*allowed)->contains(path)) return fail(kNotChosen);
  **files = with_recent_file(std::move(**files), path);
  if (auto written = write_recent_files((*recent)->path, **files); !written) return fail(written.error());
  // The lock stays held through the rebuild, so the list, the file and the menu change together.
  if (auto menu = app.state<RecentMenuHook>(); menu && menu->rebuild) {
    // The hook is given the list, so it does not need the lock already held here. With no hook
    // registered the menu step is skipped and the command still succeeds.
    if (auto rebuilt = menu->rebuild(app, **files); !rebuilt) return fail(rebuilt.error());
  }
  return json(nullptr);
}

CommandAnswer get_most_recent_file(const host::AppHandle& app) {
  auto recent = app.state<RecentFilesState>();
  // A missing list or a failed lock is answered like an empty result: the page gets null and no
  // error.
  if (!recent) return json(nullptr);
  auto files = recent->files.lock();
  if (!files) return json(nullptr);
  auto found = first_existing_file(**files);
  return found ? json(*found) : json(nullptr);
}

CommandAnswer get_preferences(const host::AppHandle& app) {
  auto preferences = need<PreferencesState>(app, "The preferences");
  if (!preferences) return fail(preferences.error());
  auto menu_bar_icon = (*preferences)->menu_bar_icon.lock();
  if (!menu_bar_icon) return fail(menu_bar_icon.error());
  // The login setting is asked of the system on each call and not kept with the preferences, so a
  // change made outside the application shows up here.
  auto launch_at_login = app.host().login_items().is_enabled();
  if (!launch_at_login) return fail(launch_at_login.error());
  json answer = json::object();
  answer["menuBarIcon"] = **menu_bar_icon;
  answer["launchAtLogin"] = *launch_at_login;
  return answer;
}

CommandAnswer set_menu_bar_icon(const host::AppHandle& app, bool enabled) {
  auto preferences = need<PreferencesState>(app, "The preferences");
  if (!preferences) return fail(preferences.error());
  auto stored = (*preferences)->menu_bar_icon.lock();
  if (!stored) return fail(stored.error());
  // Asking for the value already stored writes nothing and leaves the icon as it is.
  if (**stored == enabled) return json(nullptr);
  const auto icon = app.state<MenuBarIconHook>();
  bool created = false;
  if (enabled && icon && icon->create) {
    // The icon is created before the preference is saved, so a failed creation leaves both the
    // file and the stored value unchanged.
    if (auto made = icon->create(app); !made) return fail(made.error());
    created = true;
  }
  if (auto saved = save_preferences((*preferences)->path, enabled); !saved) {
    // Only an icon made by this call is taken back, so that the icon again matches the old
    // preference.
    if (created && icon->remove) icon->remove(app);
    return fail(saved.error());
  }
  // Turning off works in the other order: the icon goes only after the save succeeded, so a failed
  // save leaves it in place.
  if (!enabled && icon && icon->remove) icon->remove(app);
  **stored = enabled;
  return json(nullptr);
}

CommandAnswer set_launch_at_login(const host::AppHandle& app, bool enabled) {
  const auto env = current_environment();
  // Without HOME the context gets an empty path.
  const auto home = env.find("HOME");
  const LaunchContext context{app.host().login_items(), [] { return own_executable(); },
                              kPlatformInstallRule, home == env.end() ? std::filesystem::path() : std::filesystem::path(home->second)};
  // The qualified name selects the overload that takes a context, which does the work; this
  // function only gathers what it needs.
  if (auto applied = documents::set_launch_at_login(context, enabled); !applied) return fail(applied.error());
  return json(nullptr);
}

}  // namespace orvanta::documents
