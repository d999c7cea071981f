#include "store/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaries) {
  testing_support::TempFolder dir;
  const auto path = dir.path() / "nested" / "data.json";
  ASSERT_TRUE(write_file_atomically(path, "first"));
  ASSERT_TRUE(write_file_atomically(path, "second, longer"));
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second, longer");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(AtomicFile, FailureIsAValueWithTheReason) {
  testing_support::TempFolder dir;
  dir.write("file", "x");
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
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, UnusableFilesAreMovedAsideNotOverwritten) {
  testing_support::TempFolder dir;
  std::vector<std::string> lines;
  const auto report = [&](const std::string& l) { lines.push_back(l); };
  const auto accept_objects = [](const Json& v) { return v.is_object() ? std::string() : std::string("not an object"); };

  EXPECT_FALSE(load_json_or_set_aside(dir.path() / "missing.json", accept_objects, report).present);
  EXPECT_TRUE(lines.empty());

  dir.write("good.json", "{\"a\": 1}");
  auto good = load_json_or_set_aside(dir.path() / "good.json", accept_objects, report);
  EXPECT_TRUE(good.present);
  EXPECT_EQ(good.value["a"], 1);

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
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"[1, 2]", "{torn"}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("bad.json"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::daemon
