/*
 * Checks how data files are written and read back on a real file system, each test in its own
 * temporary folder. Writing has to replace the whole file, leave nothing else beside it and return
 * a failure as a value. Reading gives one of three results: the parsed value, no data yet, or an
 * unusable entry moved aside under a new name and reported in one line. The set-aside tests look
 * at both ends of the move, since the original place has to be free for the next write and the old
 * entry has to survive.
 */
#include "store/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaries) {
  testing_support::TempFolder dir;
  // The folder "nested" does not exist yet, so the first write has to create it as well.
  const auto path = dir.path() / "nested" / "data.json";
  ASSERT_TRUE(write_file_atomically(path, "first"));
  ASSERT_TRUE(write_file_atomically(path, "second, longer"));
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second, longer");
  size_t files = 0;
  // Counts whatever is in the folder, so a temporary left by either write would make this more
  // than one.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(AtomicFile, FailureIsAValueWithTheReason) {
  testing_support::TempFolder dir;
  dir.write("file", "x");
  // The parent here is a regular file, so no folder can be made in its place. This fails whatever
  // rights the test runs with, which a read-only folder would not do for root.
  auto s = write_file_atomically(dir.path() / "file" / "below.json", "y");
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().find("Could not"), std::string::npos) << s.error();
}

// A failed write, sync or rename with the service's options is in the replacement's own failure
// matrix (tests/common/atomic_replace_test.cpp), beside every other caller's options.

TEST(AtomicFile, ANewFileIsTheOwnersAlone) {
  testing_support::TempFolder dir;
  const auto path = dir.path() / "settings.json";
  ASSERT_TRUE(write_file_atomically(path, "{}"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type, which stat reports in the same
  // field.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, UnusableFilesAreMovedAsideNotOverwritten) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  // A check answers with an empty string to accept the value, or with the reason for refusing it.
  const auto accept_objects = [](const Json& v) { return v.is_object() ? std::string() : std::string("not an object"); };

  // A missing file is the normal first start: no data, and no report line either.
  EXPECT_FALSE(load_json_or_set_aside(dir.path() / "missing.json", accept_objects, report).present);
  EXPECT_TRUE(lines.empty());

  dir.write("good.json", "{\"a\": 1}");
  auto good = load_json_or_set_aside(dir.path() / "good.json", accept_objects, report);
  EXPECT_TRUE(good.present);
  EXPECT_EQ(good.value["a"], 1);

  // The two contents fail at different stages: the first does not parse, the second parses but is
  // refused by the check. Both use the same file name, so the second move must not overwrite what
  // the first one kept.
  for (const char* content : {"{torn", "[1, 2]"}) {
    dir.write("bad.json", content);
    const auto loaded = load_json_or_set_aside(dir.path() / "bad.json", accept_objects, report);
    EXPECT_FALSE(loaded.present);
    EXPECT_FALSE(loaded.problem.empty()) << content;
    ASSERT_TRUE(loaded.moved_to) << content;
    EXPECT_EQ(orvanta::testing::slurp(*loaded.moved_to), content);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.json"));
  }
  const auto aside = dir.names_starting_with("bad.json.unreadable-");
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {dir.read(aside[0]), dir.read(aside[1])};
  // A folder listing has no fixed order, so the contents are sorted before they are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"[1, 2]", "{torn"}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("bad.json"), std::string::npos);
}

// Each of these in a data file's place once kept the service from starting (a named pipe's open waits
// for a writer) or made it start empty without a word (a link in a loop looked like no file).
TEST(AtomicFile, WhatIsNotAFileIsSetAsideWithoutBeingOpened) {
  namespace fs = std::filesystem;
  // One kind of entry that can stand where a data file belongs, with the step that creates it and
  // the exact reason expected.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string problem;
    fs::file_type kept_as;  // what was moved aside is the entry itself, not a copy
  };
  const std::vector<Case> cases = {
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a named pipe, not a file",
       fs::file_type::fifo},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder, not a file", fs::file_type::directory},
      {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       "it is a link that leads round in a loop", fs::file_type::symlink},
      {"two links leading to each other",
       [](const fs::path& p) {
         // A link's relative target is resolved from the link's own folder, so the bare file name
         // is enough to lead from one link to the other and back.
         fs::create_symlink(p.filename().string() + ".other", p);
         fs::create_symlink(p.filename(), p.string() + ".other");
       },
       "it is a link that leads round in a loop", fs::file_type::symlink},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "it is a link to a device, not a file", fs::file_type::symlink},
      {"link to a named pipe",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.string() + ".pipe").c_str(), 0600), 0);
         fs::create_symlink(p.filename().string() + ".pipe", p);
       },
       "it is a link to a named pipe, not a file", fs::file_type::symlink},
  };
  // Accepts whatever parses, so a refusal below can only come from what the entry is.
  const auto accept_anything = [](const Json&) { return std::string(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempFolder dir;
    const auto path = dir.path() / "presets.json";
    c.make(path);
    std::vector<std::string> lines;
    const auto loaded = load_json_or_set_aside(path, accept_anything, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(loaded.present);
    EXPECT_EQ(loaded.problem, c.problem);
    ASSERT_TRUE(loaded.moved_to);
    // symlink_status looks at the link itself. Plain status would follow it and report the device
    // or pipe behind it, or fail on a loop.
    EXPECT_EQ(fs::symlink_status(*loaded.moved_to).type(), c.kept_as);
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::not_found) << "the place is free for a fresh file";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path.string() + " (" + c.problem + "); moved it to " + loaded.moved_to->string()),
              std::string::npos)
        << lines[0];
    // Writing again must give a regular file at this path, not reach through to whatever the old
    // entry pointed at.
    ASSERT_TRUE(write_file_atomically(path, "{}"));
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
  }
}

TEST(AtomicFile, ALinkIsReadThroughAndALinkToNothingIsNoDataYet) {
  namespace fs = std::filesystem;
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  const auto accept_anything = [](const Json&) { return std::string(); };

  dir.write("real.json", "{\"a\": 2}");
  fs::create_symlink("real.json", dir.path() / "linked.json");
  const auto linked = load_json_or_set_aside(dir.path() / "linked.json", accept_anything, report);
  ASSERT_TRUE(linked.present);
  EXPECT_EQ(linked.value["a"], 2);
  // Reading through a working link reports nothing, so the single line counted at the end belongs
  // to the dangling link.
  EXPECT_TRUE(lines.empty());

  // Nothing is there to read or lose: the service starts empty, and says why it found nothing.
  fs::create_symlink("elsewhere/gone.json", dir.path() / "dangling.json");
  const auto dangling = load_json_or_set_aside(dir.path() / "dangling.json", accept_anything, report);
  EXPECT_FALSE(dangling.present);
  EXPECT_TRUE(dangling.problem.empty()) << dangling.problem;
  EXPECT_FALSE(dangling.moved_to);
  // The link stays where it was, unlike the looping links, which are moved aside.
  EXPECT_EQ(fs::symlink_status(dir.path() / "dangling.json").type(), fs::file_type::symlink);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("dangling.json is a link to elsewhere/gone.json, which does not exist"), std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace orvanta::daemon
