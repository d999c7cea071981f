// The documents commands against the fake host, with their files in a temporary data folder.
#include "documents/commands.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "documents/hooks.h"
#include "documents/launch_at_login.h"
#include "documents/preferences.h"
#include "documents/show_file.h"
#include "documents/startup.h"
#include "documents/state.h"
#include "fake_host.h"
#include "file_text.h"
#include "poison.h"
#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;  // command results keep member order
using orvanta::testing::FakeHost;
using orvanta::testing::poison;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

// Each test gets its own fake host and two separate folders: data_ takes the stored JSON files and
// shows_ the show files, so a check on one cannot be upset by files of the other.
class DocumentCommands : public ::testing::Test {
 protected:
  // Registration has to come first, since state<...>() gives a null pointer until it has run and
  // pick dereferences the result at once. The false is the starting value of the menu-bar icon.
  void SetUp() override { register_startup_state(app_, data_.path(), false); }

  // As the open and save dialogs do with the path the user picked.
  void pick(const std::string& path) { app_.state<AllowedPaths>()->add(path); }
  // Picks first because record_recent_file answers kNotChosen for a path that is neither picked
  // nor already listed.
  CommandAnswer record_picked(const std::string& path) {
    pick(path);
    return record_recent_file(app_, path);
  }

  // Declared before app_, which is initialised from it. The tests keep this pointer so that they
  // can change the fake's login item behind the app's back.
  std::shared_ptr<FakeHost> host_ = std::make_shared<FakeHost>();
  host::AppHandle app_{host_};
  TempDir data_;
  TempDir shows_;
};

TEST_F(DocumentCommands, SaveOnlyToPathsPickedInADialog) {
  const std::string picked = (shows_ / "Gala.orvanta").string();
  const std::string typed = (shows_ / "Typed.orvanta").string();
  app_.state<AllowedPaths>()->add(picked);

  // Permission goes by path, not by folder: the typed file lies right beside the picked one and is
  // still refused, before anything is created on disk.
  EXPECT_EQ(save_show_file(app_, typed, "{}").error(), kNotPicked);
  EXPECT_FALSE(fs::exists(typed));
  EXPECT_EQ(save_show_file(app_, picked + "/", "{}").error(), kNotPicked) << "compared as exact text";

  auto saved = save_show_file(app_, picked, "{\"presets\":[]}");
  ASSERT_TRUE(saved) << saved.error();
  // A save has nothing to return, so success is a JSON null rather than an empty answer.
  EXPECT_TRUE(saved->is_null());
  EXPECT_EQ(slurp(picked), "{\"presets\":[]}");

  // Being picked only opens the gate. The missing folder is not created, so the write itself fails
  // and the system's text follows the command's own prefix.
  const std::string in_missing_folder = (shows_ / "gone/Gala.orvanta").string();
  app_.state<AllowedPaths>()->add(in_missing_folder);
  EXPECT_EQ(save_show_file(app_, in_missing_folder, "{}").error(), "Could not save show: No such file or directory");
}

TEST_F(DocumentCommands, RecordThenReadAndPickTheMostRecent) {
  const std::string older = (shows_ / "Older.orvanta").string();
  const std::string newer = (shows_ / "Newer.orvanta").string();
  std::ofstream(older) << "older show";
  std::ofstream(newer) << "newer show";
  EXPECT_TRUE(get_most_recent_file(app_)->is_null());

  ASSERT_TRUE(record_picked(older));
  ASSERT_TRUE(record_picked(newer));
  // Newest first, indented by two spaces. The exact text is compared because this file is what the
  // next run loads.
  EXPECT_EQ(slurp(data_ / "recent-files.json"), "[\n  \"" + newer + "\",\n  \"" + older + "\"\n]");
  EXPECT_EQ(*get_most_recent_file(app_), json(newer));
  EXPECT_EQ(*read_recent_show_file(app_, older), json("older show"));

  // The list is left alone and the disk is checked when the question is asked: newer still stands
  // first, is found missing, and older is the answer.
  fs::remove(newer);
  EXPECT_EQ(*get_most_recent_file(app_), json(older)) << "a deleted newer entry is skipped";
  EXPECT_EQ(read_recent_show_file(app_, newer).error(), "Could not read recent show: No such file or directory");
  // lock() can fail, so its result is tested before use. The first star then opens the result and
  // the second reaches the vector through the guard, which holds the lock until the test ends.
  auto list = app_.state<RecentFilesState>()->files.lock();
  ASSERT_TRUE(list);
  EXPECT_EQ(**list, (std::vector<std::string>{newer, older})) << "gone entries stay on the list";
}

TEST_F(DocumentCommands, ReadRefusesAnythingNotOnTheListAsExactText) {
  const std::string listed = (shows_ / "Gala.orvanta").string();
  std::ofstream(listed) << "show";
  ASSERT_TRUE(record_picked(listed));
  std::string upper = listed;
  // The file name Gala.orvanta has 12 characters, so the replacement starts at its G and changes
  // only the 4 letters before the dot.
  upper.replace(upper.size() - 12, 4, "GALA");
  // The first three are other spellings of the listed path. The one with ./ opens the very same
  // file, so a comparison that normalised paths would let it through.
  for (const std::string& other : {listed + "/", upper, (shows_ / "./Gala.orvanta").string(), std::string("/etc/passwd")}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(read_recent_show_file(app_, other).error(), kNotRecent);
  }
  // The byte E1 announces a three-byte UTF-8 sequence and the file ends right after it. The path
  // is on the list, so this refusal comes from the content alone.
  std::ofstream(listed, std::ios::trunc) << "Gal\xE1";
  EXPECT_EQ(read_recent_show_file(app_, listed).error(), "Could not read recent show: stream did not contain valid UTF-8");
}

TEST_F(DocumentCommands, OnlyAChosenFileJoinsTheListAndAShowReadFromItCanBeSavedBack) {
  const std::string typed = (shows_ / "Typed.orvanta").string();
  const std::string listed = (shows_ / "Listed.orvanta").string();
  std::ofstream(listed) << "listed show";
  // A path the page made up can neither join the list nor, through it, be read or saved over.
  for (const std::string& path : {typed, std::string("/etc/passwd")}) {
    // Recording is tried before reading: had the refused call added the path anyway, the read
    // would no longer answer kNotRecent.
    SCOPED_TRACE(path);
    EXPECT_EQ(record_recent_file(app_, path).error(), kNotChosen);
    EXPECT_EQ(read_recent_show_file(app_, path).error(), kNotRecent);
  }
  EXPECT_EQ(slurp(data_ / "recent-files.json"), "") << "nothing was recorded";

  // A listed file stays recordable in a later run, where no dialog picked it.
  std::ofstream(data_ / "recent-files.json") << json::array({listed}).dump();
  // A second app over the same data folder plays the next run. It has the list from the file but
  // no picked paths, which is why the first save is refused.
  auto later = std::make_shared<FakeHost>();
  host::AppHandle next_run(later);
  register_startup_state(next_run, data_.path(), false);
  EXPECT_EQ(save_show_file(next_run, listed, "new").error(), kNotPicked) << "not read yet";
  EXPECT_TRUE(record_recent_file(next_run, listed));
  EXPECT_EQ(*read_recent_show_file(next_run, listed), json("listed show"));
  // No dialog ran in this app, so it is the read of a listed file that has opened the path for
  // saving.
  ASSERT_TRUE(save_show_file(next_run, listed, "saved back"));
  EXPECT_EQ(slurp(listed), "saved back");
}

TEST_F(DocumentCommands, RecordingRebuildsTheMenuUnderTheLockAndReportsFailures) {
  // The hook below captures both variables by reference, so setting menu_failure later changes
  // what the hook already handed to the app answers.
  std::vector<std::vector<std::string>> rebuilt;
  std::optional<std::string> menu_failure;
  auto hook = std::make_shared<RecentMenuHook>();
  hook->rebuild = [&](const host::AppHandle& app, const std::vector<std::string>& recent) -> Status {
    // The list is still held, so nobody sees the new list before the menu matches it.
    auto state = app.state<RecentFilesState>();
    // try_lock gives two answers: a failed result would mean a poisoned lock, and a good result
    // without a guard means that someone holds it. A plain lock() would wait for the caller, which
    // is itself waiting for this hook.
    auto attempt = state->files.try_lock();
    EXPECT_TRUE(attempt && !attempt->has_value());
    rebuilt.push_back(recent);
    if (menu_failure) return fail(*menu_failure);
    return success();
  };
  app_.manage(hook);

  // These files need not exist: recording checks that the path was chosen, not that it is on disk.
  ASSERT_TRUE(record_picked("/a.orvanta"));
  ASSERT_TRUE(record_picked("/b.orvanta"));
  EXPECT_EQ(rebuilt, (std::vector<std::vector<std::string>>{{"/a.orvanta"}, {"/b.orvanta", "/a.orvanta"}}));

  // The steps run as list, file, menu, and a failure in the last undoes nothing, so /c.orvanta is
  // first in the file although the command reports an error.
  menu_failure = "Could not build the menu";
  EXPECT_EQ(record_picked("/c.orvanta").error(), "Could not build the menu");
  EXPECT_EQ(slurp(data_ / "recent-files.json"), "[\n  \"/c.orvanta\",\n  \"/b.orvanta\",\n  \"/a.orvanta\"\n]")
      << "list and file are updated even when the menu is not";
}

// Stands outside the fixture because it needs a data folder that does not exist. Recording does
// not create it, so the write of the list fails.
TEST(DocumentCommandsWithoutFolder, AFailedWriteKeepsTheListAndSkipsTheMenu) {
  auto host = std::make_shared<FakeHost>();
  // The variable host does not get in the way of host::AppHandle, since a name before :: is looked
  // up among namespaces and types only.
  host::AppHandle app(host);
  TempDir base;
  register_startup_state(app, base / "missing", false);
  int rebuilds = 0;
  auto hook = std::make_shared<RecentMenuHook>();
  hook->rebuild = [&](const host::AppHandle&, const std::vector<std::string>&) -> Status {
    ++rebuilds;
    return success();
  };
  app.manage(hook);
  app.state<AllowedPaths>()->add("/a.orvanta");
  // The system's text arrives without a prefix here, unlike the errors of saving and reading a
  // show.
  EXPECT_EQ(record_recent_file(app, "/a.orvanta").error(), "No such file or directory");
  EXPECT_EQ(rebuilds, 0);
  auto list = app.state<RecentFilesState>()->files.lock();
  // The entry stays in memory although it never reached the disk, so the list and the file differ
  // until a later write succeeds.
  EXPECT_EQ(**list, std::vector<std::string>{"/a.orvanta"});
}

TEST_F(DocumentCommands, PoisonedLocksAreReportedNotFatal) {
  poison(app_.state<RecentFilesState>()->files);
  poison(app_.state<PreferencesState>()->menu_bar_icon);
  // The path is picked before the call, so kNotChosen cannot be the reason and the error must come
  // from the lock.
  EXPECT_EQ(record_picked("/a").error(), kPoisonedLock);
  EXPECT_EQ(read_recent_show_file(app_, "/a").error(), kPoisonedLock);
  // The one command here that hides the poisoned lock: it answers as if the list were empty.
  EXPECT_TRUE(get_most_recent_file(app_)->is_null());
  EXPECT_EQ(get_preferences(app_).error(), kPoisonedLock);
  EXPECT_EQ(set_menu_bar_icon(app_, true).error(), kPoisonedLock);
}

// Counts what the icon hooks are asked to do. The hooks keep a raw pointer to the recorder while
// the app outlives the test body, so no icon command may run after the recorder is gone.
struct IconRecorder {
  int created = 0, removed = 0;
  std::optional<std::string> creation_failure;
  std::shared_ptr<MenuBarIconHook> hook() {
    auto h = std::make_shared<MenuBarIconHook>();
    h->create = [this](const host::AppHandle&) -> Status {
      // Returns before counting, so created holds successful creations only. The field is read at
      // each call, which lets a test switch the failure on and off.
      if (creation_failure) return fail(*creation_failure);
      ++created;
      return success();
    };
    h->remove = [this](const host::AppHandle&) { ++removed; };
    return h;
  }
};

TEST_F(DocumentCommands, PreferencesReportMemoryAndTheLoginItem) {
  auto answer = get_preferences(app_);
  ASSERT_TRUE(answer);
  // Objects of ordered_json compare member by member in order, so this fixes the order of the two
  // keys as well as their values.
  EXPECT_EQ(*answer, (json{{"menuBarIcon", false}, {"launchAtLogin", false}}));
  // Changed directly in the host, with no command involved: launchAtLogin is asked for afresh each
  // time and not kept in memory.
  host_->login_items_.enabled = true;
  ASSERT_TRUE(set_menu_bar_icon(app_, true));
  EXPECT_EQ(*get_preferences(app_), (json{{"menuBarIcon", true}, {"launchAtLogin", true}}));
}

TEST_F(DocumentCommands, MenuBarIconIsStoredOnceAndTheIconFollows) {
  IconRecorder icon;
  app_.manage(icon.hook());
  const fs::path file = data_ / "preferences.json";
  // Written after SetUp, so the app has not seen this text. The next write comes from memory,
  // which knows nothing of the extra key.
  std::ofstream(file) << "{\"menuBarIcon\": false, \"kept\": \"no\"}";

  ASSERT_TRUE(set_menu_bar_icon(app_, true));
  EXPECT_EQ(slurp(file), "{\n  \"menuBarIcon\": true\n}") << "other keys are dropped on the next write";
  // With the file gone, a needless second write would bring it back and be noticed.
  fs::remove(file);
  ASSERT_TRUE(set_menu_bar_icon(app_, true));
  EXPECT_FALSE(fs::exists(file)) << "the same value writes nothing";
  EXPECT_EQ(icon.created, 1);

  ASSERT_TRUE(set_menu_bar_icon(app_, false));
  EXPECT_EQ(slurp(file), "{\n  \"menuBarIcon\": false\n}");
  EXPECT_EQ(icon.removed, 1);
  EXPECT_EQ(icon.created, 1);
}

TEST_F(DocumentCommands, AFailedIconOrSaveKeepsTheOldValue) {
  IconRecorder icon;
  app_.manage(icon.hook());
  // The icon is created before anything is saved, so a failure here must leave no preferences
  // file.
  icon.creation_failure = "Could not create the menu-bar icon";
  EXPECT_EQ(set_menu_bar_icon(app_, true).error(), "Could not create the menu-bar icon");
  EXPECT_FALSE(fs::exists(data_ / "preferences.json")) << "nothing is stored when the icon fails";

  icon.creation_failure.reset();
  fs::create_directory(data_ / "preferences.json");  // the rename cannot replace a folder
  EXPECT_EQ(set_menu_bar_icon(app_, true).error(), "Could not save preferences: Is a directory");
  EXPECT_EQ(icon.created, 1);
  EXPECT_EQ(icon.removed, 1) << "the icon made for the failed save is taken away again";
  // Memory is changed last, after the save, and so still holds the old value.
  EXPECT_EQ((*get_preferences(app_))["menuBarIcon"], false);
  // The new text goes to a temporary file named after the process id and is then renamed. A failed
  // rename must not leave that file behind.
  EXPECT_FALSE(fs::exists(preferences_temp_path(data_ / "preferences.json", ::getpid())));
}

TEST_F(DocumentCommands, LaunchAtLoginFromABuildFolderOnlyDisables) {
  // Starts enabled so that a refusal which first cleared the entry would show up in the check
  // after it.
  host_->login_items_.enabled = true;
  EXPECT_EQ(set_launch_at_login(app_, true).error(), kNoAppBundle);
  EXPECT_TRUE(host_->login_items_.enabled) << "a refusal changes nothing";
  ASSERT_TRUE(set_launch_at_login(app_, false));
  EXPECT_FALSE(host_->login_items_.enabled);
  EXPECT_EQ((*get_preferences(app_))["launchAtLogin"], false);
}

TEST(DocumentsStartup, PreferencesThenIconThenRecords) {
  TempDir data;
  std::ofstream(data / "preferences.json") << "{\"menuBarIcon\": true}";
  std::ofstream(data / "recent-files.json") << "[\"/a\", \"/b\", \"/a\"]";
  auto host = std::make_shared<FakeHost>();
  host::AppHandle app(host);
  int trays = 0;
  // The callback makes the icon and is called only when the stored preference is true. It runs
  // before the states are registered, so it cannot look them up.
  ASSERT_TRUE(load_startup_state(app, data.path(), [&](const host::AppHandle& given) -> Status {
    EXPECT_EQ(given.state<PreferencesState>(), nullptr) << "the icon comes before the record";
    ++trays;
    return success();
  }));
  EXPECT_EQ(trays, 1);
  // The guard is a temporary that lives to the end of the statement, so the lock is free again for
  // the next line.
  EXPECT_EQ(**app.state<PreferencesState>()->menu_bar_icon.lock(), true);
  EXPECT_EQ(app.state<PreferencesState>()->path, data / "preferences.json");
  // Loading takes the stored order as it is and does not merge duplicates: /a appears twice in the
  // file and twice in memory.
  EXPECT_EQ(**app.state<RecentFilesState>()->files.lock(), (std::vector<std::string>{"/a", "/b", "/a"}));
  EXPECT_NE(app.state<AllowedPaths>(), nullptr);
}

TEST(DocumentsStartup, FailuresEndStartUpAndRegisterNothing) {
  struct Case {
    const char* preferences;
    std::optional<std::string> tray_failure;
    // Only the start is compared, which leaves room for the detail that the JSON reader adds after
    // it.
    std::string expected_prefix;
  };
  // A wrong type or broken JSON ends start-up instead of falling back to the default. In the
  // second text the brace is column 1 and the unexpected letter column 2. The third parses well
  // and fails at the icon.
  const Case cases[] = {
      {"{\"menuBarIcon\": \"yes\"}", std::nullopt, "Could not read preferences: invalid type: a string"},
      {"{oops", std::nullopt, "Could not read preferences: parse error at line 1, column 2"},
      {"{\"menuBarIcon\": true}", "The menu-bar icon could not be created", "The menu-bar icon could not be created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preferences);
    TempDir data;
    std::ofstream(data / "preferences.json") << c.preferences;
    host::AppHandle app(std::make_shared<FakeHost>());
    const Status started = load_startup_state(app, data.path(), [&](const host::AppHandle&) -> Status {
      if (c.tray_failure) return fail(*c.tray_failure);
      return success();
    });
    ASSERT_FALSE(started);
    // With a start position of 0, rfind can match only at the beginning, so 0 means that the error
    // starts with the prefix.
    EXPECT_EQ(started.error().rfind(c.expected_prefix, 0), 0u) << started.error();
    EXPECT_EQ(app.state<PreferencesState>(), nullptr);
    EXPECT_EQ(app.state<RecentFilesState>(), nullptr);
  }
}

// An absent file is a normal first start and not a failure, unlike a file that is present but
// cannot be parsed.
TEST(DocumentsStartup, MissingFilesStartWithTheIconOffAndAnEmptyList) {
  TempDir data;
  host::AppHandle app(std::make_shared<FakeHost>());
  bool tray = false;
  ASSERT_TRUE(load_startup_state(app, data.path(), [&](const host::AppHandle&) -> Status {
    tray = true;
    return success();
  }));
  EXPECT_FALSE(tray);
  EXPECT_FALSE(**app.state<PreferencesState>()->menu_bar_icon.lock());
  EXPECT_TRUE((**app.state<RecentFilesState>()->files.lock()).empty());
}

}  // namespace
}  // namespace orvanta::documents
