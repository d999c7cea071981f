/*
 * Checks the recent-files list as it is updated, turned into JSON text, read back and searched for
 * a file that still exists. Updating works on a plain list and is the step that removes copies of
 * the added path and enforces the limit of ten, while loading returns a valid list as it stands
 * and turns unusable input into an empty one. Writing reports its failure to the caller instead.
 */
#include "documents/recent_files.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using orvanta::testing::TempDir;

// Counts from 1, so numbered(10)[4] is /shows/5.orvanta; the front of the list is the newest
// entry.
List numbered(int count, const std::string& prefix = "/shows/") {
  List list;
  for (int i = 1; i <= count; ++i) list.push_back(prefix + std::to_string(i) + ".orvanta");
  return list;
}

TEST(WithRecentFile, MovesToFrontDedupesAndTrims) {
  struct Case {
    const char* label;
    List before;
    std::string path;
    List after;
  };
  const List ten = numbered(10);
  List ten_with_fifth_first = ten;
  // Rotating the first five entries puts 5 in front of 1 to 4 and leaves 6 to 10 where they are.
  std::rotate(ten_with_fifth_first.begin(), ten_with_fifth_first.begin() + 4, ten_with_fifth_first.begin() + 5);
  List eleventh_in_front{"/shows/new.orvanta"};
  eleventh_in_front.insert(eleventh_in_front.end(), ten.begin(), ten.begin() + 9);
  const Case cases[] = {
      {"empty list", {}, "/a.orvanta", {"/a.orvanta"}},
      {"already first", {"/a", "/b"}, "/a", {"/a", "/b"}},
      {"position 5 moves to the front", ten, ten[4], ten_with_fifth_first},
      {"eleventh distinct path drops the oldest", ten, "/shows/new.orvanta", eleventh_in_front},
      {"letter case is a different entry", {"/Shows/A.orvanta"}, "/shows/a.orvanta", {"/shows/a.orvanta", "/Shows/A.orvanta"}},
      {"trailing slash is a different entry", {"/s/a"}, "/s/a/", {"/s/a/", "/s/a"}},
      {"another path goes before both duplicates", {"/d", "/x", "/d"}, "/n", {"/n", "/d", "/x", "/d"}},
      {"the duplicated path itself stays once", {"/d", "/x", "/d"}, "/d", {"/d", "/x"}},
      {"an over-long loaded list is cut", numbered(12), "/n", [] {
         // The new path takes one of the ten places, so 1 to 9 stay and 10, 11 and 12 fall off the
         // end.
         List l{"/n"};
         List twelve = numbered(12);
         l.insert(l.end(), twelve.begin(), twelve.begin() + 9);
         return l;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(with_recent_file(c.before, c.path), c.after);
  }
}

TEST(RecentFilesText, TwoSpaceIndentAndNoTrailingLineBreak) {
  EXPECT_EQ(recent_files_text({}), "[]");
  EXPECT_EQ(recent_files_text({"/a.orvanta"}), "[\n  \"/a.orvanta\"\n]");
  // Quotes are escaped, while the two UTF-8 bytes of the accented letter are written as they are,
  // not as a numeric escape.
  EXPECT_EQ(recent_files_text({"/a \"b\".orvanta", "/Caf\xC3\xA9.orvanta"}),
            "[\n  \"/a \\\"b\\\".orvanta\",\n  \"/Caf\xC3\xA9.orvanta\"\n]");
}

TEST(LoadRecentFiles, TakesValidListsUnchangedAndAnythingElseAsEmpty) {
  TempDir dir;
  struct Case {
    const char* label;
    std::string text;
    List expected;
  };
  // One wrong element empties the whole result: /a is not rescued from a list that also holds the
  // number 3.
  const Case cases[] = {
      {"two entries", "[\"/a\", \"/b\"]", {"/a", "/b"}},
      {"duplicates kept", "[\"/a\",\"/b\",\"/a\"]", {"/a", "/b", "/a"}},
      {"longer than ten kept", recent_files_text(numbered(12)), numbered(12)},
      {"empty array", "[]", {}},
      {"an object", "{\"files\": [\"/a\"]}", {}},
      {"a number inside", "[\"/a\", 3]", {}},
      {"not JSON", "[\"/a\",", {}},
      {"empty file", "", {}},
      {"not UTF-8", "[\"/Gal\xE1\"]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = dir / "recent-files.json";
    // The cases share one file name, so truncating keeps the previous case's text out of this one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(load_recent_files(file), c.expected);
  }
  EXPECT_EQ(load_recent_files(dir / "missing.json"), List{});
  EXPECT_EQ(load_recent_files(dir.path()), List{}) << "a folder in place of the file";
}

TEST(WriteRecentFiles, WritesTheWholeListAndReportsTheSystemsText) {
  TempDir dir;
  const fs::path file = dir / "recent-files.json";
  std::ofstream(file) << "[\n  \"/a much longer entry that must not survive as a tail\"\n]";
  ASSERT_TRUE(write_recent_files(file, {"/b"}));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[\n  \"/b\"\n]");
  EXPECT_EQ(load_recent_files(file), List{"/b"});

  // The system's text comes back with no prefix, and the absent folder is not created on the way.
  EXPECT_EQ(write_recent_files(dir / "absent/recent-files.json", {"/b"}).error(), "No such file or directory");
}

TEST(FirstExistingFile, SkipsGoneEntriesAndFolders) {
  TempDir dir;
  // Only the paths are made here: first gets no file until the end of the test, so the earlier
  // calls have to pass over it.
  const std::string first = (dir / "first.orvanta").string(), second = (dir / "second.orvanta").string();
  std::ofstream(second) << "{}";
  fs::create_directory(dir / "folder.orvanta");
  EXPECT_EQ(first_existing_file({first, second}), second);
  EXPECT_EQ(first_existing_file({(dir / "folder.orvanta").string(), second}), second);
  EXPECT_EQ(first_existing_file({first}), std::nullopt);
  EXPECT_EQ(first_existing_file({}), std::nullopt);
  // With both files present, the order of the list decides.
  std::ofstream(first) << "{}";
  EXPECT_EQ(first_existing_file({first, second}), first);
}

}  // namespace
}  // namespace orvanta::documents
