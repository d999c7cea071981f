/*
 * Checks that ensure_directory creates nested directories and reports a failure as the system's
 * own text.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

TEST(CreateDirectories, GivesTheSystemsMessageWhenAParentIsAFile) {
  // The process id keeps runs at the same time apart.
  fs::path base = fs::temp_directory_path() / ("orvanta-paths-" + std::to_string(::getpid()));
  fs::create_directories(base);
  std::ofstream(base / "file") << "x";
  // Fails because "file" is a regular file, so nothing can be created beneath it.
  auto made = ensure_directory(base / "file" / "child");
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error(), "Not a directory");
  EXPECT_TRUE(ensure_directory(base / "a" / "b").ok());
  EXPECT_TRUE(fs::is_directory(base / "a" / "b"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace orvanta
