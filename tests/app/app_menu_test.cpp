// The application menu as data (what build_menu gives for a recent list) and the one handler of every
// menu: which events it sends and which window calls it makes, in order.
#include "app/app_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "documents/state.h"
#include "fake_host.h"
#include "temp_dir.h"

namespace orvanta::app {
namespace {

namespace fs = std::filesystem;
using host::MenuItem;
using host::MenuRole;

// Searches the top level only. The result refers into `menu`, which must outlive it; a title that
// is not there throws, so the test fails with the label instead of using a bad reference.
const MenuItem& submenu(const host::Menu& menu, const std::string& label) {
  for (const auto& top : menu.items)
    if (top.label == label) return top;
  throw std::logic_error("no submenu " + label);
}

// Relies on submenu() returning a reference into `menu`, so the item found stays valid as long as
// the menu does.
const MenuItem& open_recent(const host::Menu& menu) {
  for (const auto& item : submenu(menu, "File").children)
    if (item.label == "Open Recent") return item;
  throw std::logic_error("no Open Recent");
}

// One line per item: "id|label|accelerator|enabled|role", "—" for a separator.
std::vector<std::string> describe(const std::vector<MenuItem>& items) {
  std::vector<std::string> lines;
  for (const auto& item : items) {
    if (item.role == MenuRole::Separator) {
      lines.push_back("—");
      continue;
    }
    // An item without identifier or accelerator leaves those fields empty, as in "|Undo||on|"
    // followed by the role's number. Children are only marked with "submenu"; their own lines need
    // another call of describe().
    lines.push_back(item.id + "|" + item.label + "|" + item.accelerator + "|" + (item.enabled ? "on" : "off") + "|" +
                    std::to_string(static_cast<int>(item.role)) + (item.children.empty() ? "" : "|submenu"));
  }
  return lines;
}

// Gives the number describe() prints for a role, so the expectations using it hold even if the
// enumerators are reordered.
std::string role(MenuRole r) { return std::to_string(static_cast<int>(r)); }

TEST(BuildMenu, FiveSubmenusWithTheirItemsIdentifiersAcceleratorsAndRoles) {
  auto host = std::make_shared<testing::FakeHost>();
  auto menu = build_menu(AppHandle(host), {});
  ASSERT_TRUE(menu);
  std::vector<std::string> titles;
  for (const auto& top : menu->items) titles.push_back(top.label);
  EXPECT_EQ(titles, (std::vector<std::string>{"Orvanta", "File", "Edit", "Show", "View"}));
  const std::string none = role(MenuRole::None);
  // Preferences and Quit carry an identifier besides their role, and the dispatch tests below send
  // both identifiers to handle_menu_event. About has its role alone.
  EXPECT_EQ(describe(submenu(*menu, "Orvanta").children),
            (std::vector<std::string>{"|About Orvanta||on|" + role(MenuRole::About), "—",
                                      "app_preferences|Preferences...|CmdOrCtrl+,|on|" + role(MenuRole::Preferences), "—",
                                      "app_check_for_updates|Check for updates||on|" + none,
                                      "app_quit|Quit Orvanta|CmdOrCtrl+Q|on|" + role(MenuRole::Quit)}));
  EXPECT_EQ(describe(submenu(*menu, "File").children),
            (std::vector<std::string>{"file_open_show|Open Show...|CmdOrCtrl+O|on|" + none,
                                      "|Open Recent||on|" + none + "|submenu",
                                      "file_save_show|Save Show|CmdOrCtrl+S|on|" + none,
                                      "file_save_show_as|Save Show As\u2026|CmdOrCtrl+Shift+S|on|" + none}));
  // The show's keys are the page's: it keeps them while a text field is typed in.
  const auto& show = submenu(*menu, "Show").children;
  EXPECT_EQ(describe(show), (std::vector<std::string>{"show_new_preset|New|CmdOrCtrl+N|on|" + none,
                                                      "show_preview|Preview|CmdOrCtrl+P|on|" + none,
                                                      "show_apply|Apply|CmdOrCtrl+Return|on|" + none, "—",
                                                      "show_next_preset|Next Preset|Alt+Down|on|" + none,
                                                      "show_previous_preset|Previous Preset|Alt+Up|on|" + none}));
  // A separator has no key to leave to the page, so it is the one kind of item in this submenu
  // expected to be false.
  for (const auto& item : show)
    EXPECT_EQ(item.key_for_page, item.role != MenuRole::Separator) << item.id;
  // Looks at direct children only; the entries inside Open Recent are not visited.
  for (const auto& top : menu->items)
    if (top.label != "Show")
      for (const auto& item : top.children) EXPECT_FALSE(item.key_for_page) << item.id;
  EXPECT_EQ(describe(submenu(*menu, "Edit").children),
            (std::vector<std::string>{"|Undo||on|" + role(MenuRole::Undo), "|Redo||on|" + role(MenuRole::Redo), "—",
                                      "|Cut||on|" + role(MenuRole::Cut), "|Copy||on|" + role(MenuRole::Copy),
                                      "|Paste||on|" + role(MenuRole::Paste),
                                      "|Select All||on|" + role(MenuRole::SelectAll)}));
  EXPECT_EQ(describe(submenu(*menu, "View").children),
            (std::vector<std::string>{"|Full Screen||on|" + role(MenuRole::FullScreen),
                                      "|Minimize||on|" + role(MenuRole::Minimize)}));
}

TEST(BuildMenu, OpenRecentFollowsTheListAndTheFilesPresentAtBuildTime) {
  testing::TempDir dir("orvanta-menu");
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string kept = (dir / "a" / "Rock & Roll.orvanta").string();
  const std::string deleted = (dir / "a" / "Gone.orvanta").string();
  const std::string same_name = (dir / "b" / "Rock & Roll.orvanta").string();
  // The byte E9 opens a three-byte UTF-8 sequence, but a dot follows it, so the name is not valid
  // UTF-8. The path is joined as a plain string to keep that byte as it is.
  const std::string not_utf8 = (dir / "b").string() + "/caf\xe9.orvanta";
  const std::string folder = (dir / "a").string();
  // `deleted` is left out on purpose: its path lies in an existing folder, but no file is ever
  // there.
  for (const auto& path : {kept, same_name, not_utf8}) std::ofstream(path) << "{}";

  struct Case {
    std::string name;
    std::vector<std::string> recent;
    std::vector<std::string> items;
  };
  // Identifiers count positions in the list as given, absent files included: Gone.orvanta keeps
  // position 1 although it is disabled, and the entry after it is 2. Otherwise a click would pick
  // the wrong path. Two files of the same name get the same label and differ only in their
  // position.
  const Case cases[] = {
      {"empty list", {}, {"file_open_recent_empty|No Recent Files||off|0"}},
      {"three entries, one deleted",
       {kept, deleted, same_name},
       {"file_open_recent_0|Rock & Roll.orvanta||on|0", "file_open_recent_1|Gone.orvanta||off|0",
        "file_open_recent_2|Rock & Roll.orvanta||on|0"}},
      {"a name that is not UTF-8 shows the whole entry", {not_utf8}, {"file_open_recent_0|" + not_utf8 + "||on|0"}},
      {"a folder is no regular file; a trailing slash leaves no name",
       {folder, folder + "/"},
       {"file_open_recent_0|a||off|0", "file_open_recent_1|" + folder + "/||off|0"}},
  };
  auto host = std::make_shared<testing::FakeHost>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto menu = build_menu(AppHandle(host), c.recent);
    ASSERT_TRUE(menu);
    EXPECT_EQ(describe(open_recent(*menu).children), c.items);
  }
}

TEST(OpenRecentPosition, DigitsWithAnOptionalPlusAndNothingElse) {
  struct Case {
    std::string id;
    std::optional<std::size_t> position;
  };
  // The number has to fill all of the identifier after the prefix. Leading zeros are fine, so "01"
  // is 1, but a minus, a space or trailing letters are not. The 25-digit number is beyond a 64-bit
  // size_t, whose largest value has 20 digits, and must give no position rather than a wrapped
  // one. "empty" is the ending of the disabled placeholder item, which must not count as an entry.
  const Case cases[] = {
      {"file_open_recent_0", 0},
      {"file_open_recent_+1", 1},
      {"file_open_recent_01", 1},
      {"file_open_recent_", std::nullopt},
      {"file_open_recent_+", std::nullopt},
      {"file_open_recent_x", std::nullopt},
      {"file_open_recent_-1", std::nullopt},
      {"file_open_recent_1x", std::nullopt},
      {"file_open_recent_ 1", std::nullopt},
      {"file_open_recent_empty", std::nullopt},
      {"file_open_recent_1234567890123456789012345", std::nullopt},
      {"file_open_recen_1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(open_recent_position(c.id), c.position) << c.id;
}

// Gives each test an app with the two states registered and a list of two recent files. GoogleTest
// builds a new fixture for every test, so a list poisoned in one does not reach the next.
class MenuDispatch : public ::testing::Test {
 protected:
  // Runs before each test, and is called again by the table tests after they swap `host`, because
  // `app` would otherwise still point at the old one. `recent` is the same object each time.
  void SetUp() override {
    app = AppHandle(host);
    app.manage(std::make_shared<CloseState>());
    app.manage(recent);
  }

  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  std::shared_ptr<documents::RecentFilesState> recent = std::make_shared<documents::RecentFilesState>(
      "recent-files.json", std::vector<std::string>{"/shows/First.orvanta", "/shows/Second.orvanta"});
  AppHandle app;
};

TEST_F(MenuDispatch, EachIdentifierSendsItsEventsAndMakesItsWindowCallsInOrder) {
  struct Case {
    std::string id;
    std::vector<std::string> journal;
    // The payload as JSON text. "null" stands for an event without data, and a path is expected
    // with its JSON quotes.
    std::string payload = "null";
  };
  const std::vector<std::string> forward = {"show", "unminimize", "set_focus"};
  // Takes the list by value, so `forward` itself stays unchanged for the next row.
  auto then = [&](std::vector<std::string> calls, const std::string& last) {
    calls.push_back(last);
    return calls;
  };
  // The recent list holds two entries, so "file_open_recent_2" is a well-formed position just past
  // the end and must do nothing. "+1" and "01" both reach the second entry. Quit and Preferences
  // bring the window forward before their event, while the file and show items leave the window
  // alone.
  const Case cases[] = {
      {"file_open_show", {"emit native-menu-open-show"}},
      {"file_save_show", {"emit native-menu-save-show"}},
      {"file_save_show_as", {"emit native-menu-save-show-as"}},
      {"show_new_preset", {"emit native-menu-new-preset"}},
      {"show_preview", {"emit native-menu-preview"}},
      {"show_apply", {"emit native-menu-apply"}},
      {"show_next_preset", {"emit native-menu-next-preset"}},
      {"show_previous_preset", {"emit native-menu-previous-preset"}},
      {"app_check_for_updates", {"emit native-menu-check-for-updates"}},
      {"app_preferences", then(forward, "emit native-menu-preferences")},
      {"app_quit", then(forward, "emit native-quit-requested")},
      {"tray_quit", then(forward, "emit native-quit-requested")},
      {"tray_open", forward},
      {"file_open_recent_0", {"emit native-menu-open-recent"}, "\"/shows/First.orvanta\""},
      {"file_open_recent_+1", {"emit native-menu-open-recent"}, "\"/shows/Second.orvanta\""},
      {"file_open_recent_01", {"emit native-menu-open-recent"}, "\"/shows/Second.orvanta\""},
      {"file_open_recent_2", {}},
      {"file_open_recent_x", {}},
      {"file_open_recent_empty", {}},
      {"file_open_recent_1234567890123456789012345", {}},
      {"tray_atem_status", {}},
      {"something_else", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The journal grows with every call, so each row needs a new host to be compared by itself.
    host = std::make_shared<testing::FakeHost>();
    SetUp();
    EXPECT_NO_THROW(handle_menu_event(app, c.id));
    // The journal holds window calls and events in one sequence, which is what lets it prove that
    // the event comes last.
    EXPECT_EQ(host->journal(), c.journal);
    // Skipped for rows without an event, where back() on an empty list would be undefined.
    if (!host->events().empty()) EXPECT_EQ(host->events().back().payload.dump(), c.payload);
  }
}

TEST_F(MenuDispatch, FailuresGoToStandardErrorWithTheirContext) {
  struct Case {
    std::string id;
    bool window_fails;  // else the emit fails
    std::string line;
    std::vector<std::string> journal;
  };
  // A failing window stops at "show", so no event follows. With a failing emit the three window
  // calls are already made, and the failed emit leaves no journal entry. The last two rows expect
  // silence: these items print nothing when their event cannot be sent.
  const Case cases[] = {
      {"app_preferences", true, "Could not open preferences: no display\n", {"show"}},
      {"app_preferences", false, "Could not open preferences: no page\n", {"show", "unminimize", "set_focus"}},
      {"app_quit", true, "Could not request quit: no display\n", {"show"}},
      {"tray_quit", false, "Could not request quit: no page\n", {"show", "unminimize", "set_focus"}},
      {"tray_open", true, "Could not open the editor: no display\n", {"show"}},
      {"file_open_show", false, "", {}},
      {"file_open_recent_0", false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    host = std::make_shared<testing::FakeHost>();
    SetUp();
    // fail_next hits the first window call, which is "show" for each of the rows that use it.
    if (c.window_fails) host->main_window.fail_next("no display");
    else host->emit_failure = "no page";
    ::testing::internal::CaptureStderr();
    handle_menu_event(app, c.id);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(host->journal(), c.journal);
    // Holds for both kinds of failure, since an emit that fails is not recorded as an event
    // either.
    EXPECT_TRUE(host->events().empty());
  }
}

TEST_F(MenuDispatch, APoisonedRecentListDoesNothing) {
  try {
    // The exception destroys the guard while the stack unwinds. Its destructor then sees one more
    // uncaught exception than at entry, 1 against 0, and marks the list as poisoned, so each later
    // lock() fails.
    auto guard = recent->files.lock();
    throw std::runtime_error("a task failed while holding the list");
  } catch (const std::runtime_error&) {
  }
  // Position 0 does exist in the list, so the absence of an event can only come from the poisoned
  // lock.
  EXPECT_NO_THROW(handle_menu_event(app, "file_open_recent_0"));
  EXPECT_TRUE(host->events().empty());
}

TEST_F(MenuDispatch, WithoutTheWindowTheEditorItemsReportIt) {
  host->remove_main_window();
  ::testing::internal::CaptureStderr();
  // Of these three items only Quit needs the window. The unknown identifier is ignored without a
  // message, and the update check sends its event although there is no window, so one error line
  // and one event are expected in total.
  handle_menu_event(app, "app_quit");
  handle_menu_event(app, "check_nothing");
  handle_menu_event(app, "app_check_for_updates");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not request quit: Main window is not available\n");
  EXPECT_EQ(host->journal(), std::vector<std::string>{"emit native-menu-check-for-updates"});
}

// The first install, with no recent files, puts in the placeholder item. After the second, Open
// Recent must hold the new entry alone, which shows that the menu was replaced and not added to.
// The file need not exist for this: an absent one is disabled but still listed.
TEST_F(MenuDispatch, InstallReplacesTheWholeMenu) {
  ASSERT_TRUE(install_app_menu(app, {}));
  ASSERT_TRUE(install_app_menu(app, {"/shows/First.orvanta"}));
  EXPECT_EQ(host->app_menu_installs(), 2);
  EXPECT_EQ(open_recent(*host->app_menu()).children.size(), 1u);
  EXPECT_EQ(open_recent(*host->app_menu()).children[0].id, "file_open_recent_0");
}

}  // namespace
}  // namespace orvanta::app
