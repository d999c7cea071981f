/*
 * Builds the application menu as plain data, hands it to the host, and acts on the ids that come
 * back when an item is chosen. Most ids become an event for the page; quitting, showing the editor
 * and restarting the service are carried out from here. Recent files are tied together by position
 * alone: the menu puts an index into the id, and the handler looks that index up in
 * RecentFilesState. The menu therefore has to be installed again whenever that list changes.
 */
#include "app/app_menu.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "app/startup.h"
#include "app/window_lifecycle.h"
#include "documents/state.h"
#include "service/manual_restart.h"
#include "util/utf8.h"

namespace orvanta::app {

namespace fs = std::filesystem;
using host::Menu;
using host::MenuItem;
using host::MenuRole;

namespace {

// The literal true enables the item; callers that need a greyed item clear `enabled` afterwards.
MenuItem item(std::string id, std::string label, std::string accelerator = {}, MenuRole role = MenuRole::None) {
  return MenuItem{std::move(id), std::move(label), std::move(accelerator), true, role, {}};
}

// An item whose key the page handles: the page keeps the key while a text field is being typed in.
MenuItem page_key_item(std::string id, std::string label, std::string accelerator) {
  MenuItem made = item(std::move(id), std::move(label), std::move(accelerator));
  made.key_for_page = true;
  return made;
}

// A platform item: the Qt layer supplies its key sequence and its action on the page or the window.
MenuItem standard(MenuRole role, std::string label) { return item("", std::move(label), "", role); }

// A submenu is an ordinary item with children. Its id is empty, so handle_menu_event has nothing
// to match for it.
MenuItem submenu(std::string label, std::vector<MenuItem> children) {
  MenuItem menu = item("", std::move(label));
  menu.children = std::move(children);
  return menu;
}

// Shows only the file name, so "/shows/gala.show" reads "gala.show". A path such as "/shows/" has
// an empty file name and "/shows/.." gives only dots, so those keep the full entry as their label.
std::string recent_label(const std::string& entry) {
  const std::string name = fs::path(entry).filename().string();
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) return entry;
  return name;
}

bool is_existing_file(const std::string& entry) {
  std::error_code ignored;
  // With the error_code overload, an unreadable folder or a missing file gives false instead of an
  // exception, which would otherwise stop the menu from being built.
  return fs::is_regular_file(fs::path(entry), ignored);
}

std::vector<MenuItem> open_recent_items(const std::vector<std::string>& recent) {
  if (recent.empty()) {
    // A disabled placeholder keeps the submenu from being empty. Its id ends in letters, so
    // open_recent_position can never read a position from it.
    MenuItem none = item("file_open_recent_empty", "No Recent Files");
    none.enabled = false;
    return {none};
  }
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    // The id carries the index in `recent`, not the path: the third file gets the prefix followed
    // by 2. Files that are gone stay listed but greyed, as found when the menu is built.
    MenuItem entry = item(kOpenRecentPrefix + std::to_string(i), recent_label(recent[i]));
    entry.enabled = is_existing_file(recent[i]);
    items.push_back(std::move(entry));
  }
  return items;
}

// Looks the position up in the list as it is now, so that list must have the same order as the one
// the menu was built from. A position past the end does nothing.
void open_recent(const AppHandle& app, std::size_t position) {
  auto recent = app.state<documents::RecentFilesState>();
  if (!recent) return;
  std::string path;
  {
    // The path is copied inside this block so that `files` is gone before the event is sent; a
    // listener that needs the list then does not meet a lock held here.
    auto files = recent->files.lock();
    if (!files || position >= (*files)->size()) return;
    path = (**files)[position];
  }
  (void)app.emit("native-menu-open-recent", path);
}

void open_preferences(const AppHandle& app) {
  // The event goes out only once the editor is shown. `done` keeps whichever step failed, so one
  // message covers both.
  Status done = show_editor(app);
  if (done) done = app.emit("native-menu-preferences");
  if (!done) std::fprintf(stderr, "Could not open preferences: %s\n", done.error().c_str());
}

}  // namespace

// Reads the index back out of an id made by open_recent_items. Anything but the prefix followed by
// a whole decimal number gives none, so other menu ids pass through unharmed.
std::optional<std::size_t> open_recent_position(const std::string& id) {
  const std::string prefix = kOpenRecentPrefix;
  if (id.rfind(prefix, 0) != 0) return std::nullopt;
  const char* first = id.data() + prefix.size();
  const char* last = id.data() + id.size();
  // from_chars takes no plus sign, so one is skipped here: after the prefix, "+3" gives 3, while
  // "++3" and a lone "+" give none.
  if (first != last && *first == '+') ++first;
  if (first == last) return std::nullopt;
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(first, last, position);
  // The number must fit and use up the whole rest: "12x" stops at the x and gives none, and a
  // value too large for size_t is reported as an error rather than wrapped.
  if (error != std::errc() || end != last) return std::nullopt;
  return position;
}

// Each enabled item with an id needs a matching case in handle_menu_event, or choosing it does
// nothing. Items made by standard have no id and rely on their role.
Result<Menu> build_menu(const AppHandle&, const std::vector<std::string>& recent) {
  Menu menu;
  // Preferences and Quit have a role as well as an id, because their actions run through
  // handle_menu_event.
  menu.items.push_back(submenu("Orvanta", {
                                              standard(MenuRole::About, "About Orvanta"),
                                              MenuItem::separator(),
                                              item("app_preferences", "Preferences...", "CmdOrCtrl+,", MenuRole::Preferences),
                                              MenuItem::separator(),
                                              item("app_check_for_updates", "Check for updates"),
                                              item("app_quit", "Quit Orvanta", "CmdOrCtrl+Q", MenuRole::Quit),
                                          }));
  menu.items.push_back(submenu("File", {
                                           item("file_open_show", "Open Show...", "CmdOrCtrl+O"),
                                           submenu("Open Recent", open_recent_items(recent)),
                                           item("file_save_show", "Save Show", "CmdOrCtrl+S"),
                                           item("file_save_show_as", "Save Show As\u2026", "CmdOrCtrl+Shift+S"),
                                       }));
  menu.items.push_back(submenu("Edit", {
                                           standard(MenuRole::Undo, "Undo"),
                                           standard(MenuRole::Redo, "Redo"),
                                           MenuItem::separator(),
                                           standard(MenuRole::Cut, "Cut"),
                                           standard(MenuRole::Copy, "Copy"),
                                           standard(MenuRole::Paste, "Paste"),
                                           standard(MenuRole::SelectAll, "Select All"),
                                       }));
  menu.items.push_back(submenu("Show", {
                                           page_key_item("show_new_preset", "New", "CmdOrCtrl+N"),
                                           page_key_item("show_preview", "Preview", "CmdOrCtrl+P"),
                                           page_key_item("show_apply", "Apply", "CmdOrCtrl+Return"),
                                           MenuItem::separator(),
                                           page_key_item("show_next_preset", "Next Preset", "Alt+Down"),
                                           page_key_item("show_previous_preset", "Previous Preset", "Alt+Up"),
                                       }));
  menu.items.push_back(submenu("View", {
                                           standard(MenuRole::FullScreen, "Full Screen"),
                                           standard(MenuRole::Minimize, "Minimize"),
                                       }));
  return menu;
}

// Replaces the whole menu rather than patching it, since the labels and greyed state of the recent
// files are fixed while building.
Status install_app_menu(const AppHandle& app, const std::vector<std::string>& recent) {
  auto menu = build_menu(app, recent);
  if (!menu) return fail(menu.error());
  return app.host().set_app_menu(*menu);
}

// Also receives the tray's ids, so "tray_quit" and "app_quit" share one path. An id that matches
// nothing is ignored.
void handle_menu_event(const AppHandle& app, const std::string& id) {
  // The show's actions are the page's; the menu only offers them with their keys.
  static const std::map<std::string, std::string> page_actions = {
      {"file_save_show_as", "native-menu-save-show-as"},
      {"show_new_preset", "native-menu-new-preset"},
      {"show_preview", "native-menu-preview"},
      {"show_apply", "native-menu-apply"},
      {"show_next_preset", "native-menu-next-preset"},
      {"show_previous_preset", "native-menu-previous-preset"},
  };
  if (const auto action = page_actions.find(id); action != page_actions.end()) {
    (void)app.emit(action->second);
  } else if (id == "file_open_show") {
    (void)app.emit("native-menu-open-show");
  } else if (id == "file_save_show") {
    (void)app.emit("native-menu-save-show");
  } else if (id == "app_check_for_updates") {
    (void)app.emit("native-menu-check-for-updates");
  } else if (id == "app_preferences") {
    open_preferences(app);
  } else if (id == "app_quit" || id == "tray_quit") {
    request_quit(app);
  } else if (id == "tray_open") {
    if (auto shown = show_editor(app); !shown)
      std::fprintf(stderr, "Could not open the editor: %s\n", shown.error().c_str());
  } else if (id == "tray_restart") {
    service::request_manual_restart(app);
  } else if (auto position = open_recent_position(id)) {
    // Tried last because these ids vary with the index and cannot be compared with a fixed string.
    open_recent(app, *position);
  }
}

}  // namespace orvanta::app
