#include "util/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

TEST(AppDataDir, FollowsThePlatformDataRoot) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;  // empty: a failure
  };
  const Case cases[] = {
      {{{"HOME", "/home/ana"}}, "/home/ana/.local/share/app.orvanta.Orvanta"},
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}}, "/data/app.orvanta.Orvanta"},
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "relative"}}, "/home/ana/.local/share/app.orvanta.Orvanta"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    auto dir = app_data_dir(c.env);
    if (c.expected.empty()) {
      EXPECT_FALSE(dir.ok());
    } else {
      ASSERT_TRUE(dir.ok()) << dir.error();
      EXPECT_EQ(dir->string(), c.expected);
    }
  }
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
