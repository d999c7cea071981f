#include "util/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

TEST(LookupIn, AnswersTheMapsValuesAndNullForTheRest) {
  const std::map<std::string, std::string> env{{"HOME", "/home/ana"}, {"EMPTY", ""}};
  const auto lookup = lookup_in(env);
  ASSERT_NE(lookup("HOME"), nullptr);
  EXPECT_STREQ(lookup("HOME"), "/home/ana");
  ASSERT_NE(lookup("EMPTY"), nullptr);
  EXPECT_STREQ(lookup("EMPTY"), "");
  EXPECT_EQ(lookup("XDG_DATA_HOME"), nullptr);
}

TEST(CreateDirectories, GivesTheSystemsMessageWhenAParentIsAFile) {
  fs::path base = fs::temp_directory_path() / ("orvanta-paths-" + std::to_string(::getpid()));
  fs::create_directories(base);
  std::ofstream(base / "file") << "x";
  auto made = ensure_directory(base / "file" / "child");
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error(), "Not a directory");
  EXPECT_TRUE(ensure_directory(base / "a" / "b").ok());
  EXPECT_TRUE(fs::is_directory(base / "a" / "b"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace orvanta
