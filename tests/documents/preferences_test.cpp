/*
 * Pins down how preferences are parsed, loaded, formatted and saved, down to the wording of the
 * errors. Parsing is checked on plain strings, loading and saving on real files in a temporary
 * folder. A save writes a temporary file beside the target and renames it into place, and failures
 * are forced on both sides of that rename, because what has already reached the target decides
 * whether the save counts as done. The injected folder sync failure also serves the show file
 * writer, which turns it into a warning.
 */
#include "documents/preferences.h"

#include "documents/show_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <cerrno>

#include <gtest/gtest.h>

#include "file_text.h"
#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

TEST(ParsePreferences, ReadsMenuBarIconAndIgnoresEverythingElse) {
  struct Case {
    const char* text;
    bool expected;
  };
  // A missing key yields false, and only the top-level key counts: the nested ones hold a string
  // and a number, which would be refused as wrong types if they were looked at.
  const Case cases[] = {
      {"{}", false},
      {"{\"menuBarIcon\": true}", true},
      {"{\"menuBarIcon\": false}", false},
      {"{\"menuBarIcon\": true, \"other\": 1}", true},
      {"{\"other\": {\"menuBarIcon\": \"nested, not ours\"}, \"menuBarIcon\": true}", true},
      {"{\"list\": [1, \"two\", {\"menuBarIcon\": 3}]}", false},
      {" \n{ \"menuBarIcon\" : true }\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_preferences(c.text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, c.expected);
  }
}

TEST(ParsePreferences, RefusesWithTheLineAndColumnOfTheProblem) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // For a scalar the column is that of the value's last character, for an array that of its
  // opening bracket. In the first case the key fills columns 2 to 14, the colon and space 15 and
  // 16, and "yes" with its quotes 17 to 21, hence column 21; the array case stops at 17.
  const Case cases[] = {
      {"{\"menuBarIcon\": \"yes\"}", "invalid type: a string, expected a boolean for menuBarIcon at line 1, column 21"},
      {"{\n  \"menuBarIcon\": \"yes\"\n}", "invalid type: a string, expected a boolean for menuBarIcon at line 2, column 22"},
      {"{\"menuBarIcon\": 12}", "invalid type: a number, expected a boolean for menuBarIcon at line 1, column 18"},
      {"{\"menuBarIcon\": null}", "invalid type: null, expected a boolean for menuBarIcon at line 1, column 20"},
      {"{\"menuBarIcon\": [true]}", "invalid type: an array, expected a boolean for menuBarIcon at line 1, column 17"},
      {"[]", "invalid type: an array, expected an object at line 1, column 1"},
      {"true", "invalid type: a boolean, expected an object at line 1, column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_preferences(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.expected);
  }
  // Text that is not JSON at all: the reader's own message, which places the problem.
  for (const char* text : {"menuBarIcon = true", "{\n  \"menuBarIcon\": tru\n}", "{\"menuBarIcon\": true", ""}) {
    SCOPED_TRACE(text);
    auto parsed = parse_preferences(text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find("line "), std::string::npos) << parsed.error();
    EXPECT_NE(parsed.error().find("column "), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.error().find("json.exception"), std::string::npos) << parsed.error();
  }
  EXPECT_NE(parse_preferences("{\n  \"menuBarIcon\": tru\n}").error().find("line 3, column "), std::string::npos)
      << parse_preferences("{\n  \"menuBarIcon\": tru\n}").error();
}

TEST(LoadPreferences, MissingFileIsTheDefaultAndOtherFailuresSayWhy) {
  TempDir dir;
  const fs::path file = dir / "preferences.json";
  auto missing = load_preferences(file);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the load opens it.
  std::ofstream(file) << "{\"menuBarIcon\": \"on\"}";
  EXPECT_EQ(load_preferences(file).error(),
            "Could not read preferences: invalid type: a string, expected a boolean for menuBarIcon at line 1, column 20");
  std::ofstream(file, std::ios::trunc) << "not json";
  // Only the start is compared, leaving the rest of the parser's wording open. The n could begin
  // null, so the mismatch comes at the o, in column 2.
  EXPECT_EQ(load_preferences(file).error().rfind("Could not read preferences: parse error at line 1, column 2", 0), 0u)
      << load_preferences(file).error();
  // 0xE1 opens a three-byte UTF-8 sequence, but a quote follows. The bad byte sits under a key
  // that is otherwise ignored, so the whole text has to be valid.
  std::ofstream(file, std::ios::trunc) << "{\"menuBarIcon\": true, \"x\": \"\xE1\"}";
  EXPECT_EQ(load_preferences(file).error(), "Could not read preferences: stream did not contain valid UTF-8");
  EXPECT_EQ(load_preferences(dir.path()).error(), "Could not read preferences: Is a directory");
}

TEST(PreferencesText, MenuBarIconAloneInTheTwoSpaceForm) {
  EXPECT_EQ(preferences_text(true), "{\n  \"menuBarIcon\": true\n}");
  EXPECT_EQ(preferences_text(false), "{\n  \"menuBarIcon\": false\n}");
  // The process id and suffix are appended to the full target path, which keeps the temporary file
  // in the target's folder.
  EXPECT_EQ(preferences_temp_path("/data/preferences.json", 4242), fs::path("/data/preferences.json.4242.tmp"));
}

TEST(SavePreferences, ReplacesTheFileAndDropsOtherKeys) {
  TempDir dir;
  const fs::path file = dir / "preferences.json";
  std::ofstream(file) << "{\"menuBarIcon\": true, \"windowSize\": 3}";
  ASSERT_TRUE(*load_preferences(file));
  ASSERT_TRUE(save_preferences(file, false));
  EXPECT_EQ(slurp(file), "{\n  \"menuBarIcon\": false\n}");
  EXPECT_FALSE(fs::exists(preferences_temp_path(file, ::getpid())));
}

TEST(SavePreferences, FailuresNameTheWriteOrRenameAndLeaveNoTemporaryFile) {
  TempDir dir;
  auto missing_folder = save_preferences(dir / "absent/preferences.json", true);
  EXPECT_EQ(missing_folder.error(), "Could not save preferences: No such file or directory");

  // A folder in the file's place: the write succeeds, the rename does not.
  const fs::path file = dir / "preferences.json";
  fs::create_directory(file);
  auto blocked = save_preferences(file, true);
  EXPECT_EQ(blocked.error(), "Could not save preferences: Is a directory");
  EXPECT_FALSE(fs::exists(preferences_temp_path(file, ::getpid())));
  EXPECT_TRUE(fs::is_directory(file));
}

// Syncs a file's data, then refuses the folder's: the rename between them has already happened.
int sync_file_only(int fd) {
  struct stat info {};
  // One sync hook serves both the file and its folder, so the descriptor's type has to tell the
  // calls apart.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

// Starts from the real calls and swaps only sync, so the write and the rename truly happen before
// the folder's sync is refused.
ReplaceCalls failing_folder_sync() {
  ReplaceCalls calls = ReplaceCalls::system();
  calls.sync = sync_file_only;
  return calls;
}

TEST(SavePreferences, AFolderSyncFailingAfterTheRenameCountsAsSavedSoMemoryFollowsTheFile) {
  TempDir dir;
  const fs::path file = dir / "preferences.json";
  auto saved = save_preferences(file, true, failing_folder_sync());
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(slurp(file), "{\n  \"menuBarIcon\": true\n}");
}

TEST(WriteShowAtomically, AFolderSyncFailingAfterTheRenameSavesWithAWarning) {
  TempDir dir;
  const fs::path show = dir / "Gala.orvanta";
  auto saved = write_show_atomically(show.string(), "the show", failing_folder_sync());
  ASSERT_TRUE(saved) << saved.error();
  // A successful save carries a string: the warning when the folder could not be synced, empty
  // when nothing went wrong.
  EXPECT_EQ(*saved,
            "The show was saved, but its folder could not be synced to the disk (Input/output error), so "
            "the save may not survive a power cut");
  EXPECT_EQ(slurp(show), "the show");
  auto plain = write_show_atomically(show.string(), "again");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(*plain, "");
}

}  // namespace
}  // namespace orvanta::documents
