/*
 * Checks that open_logs_folder creates the "logs" folder under the data directory and hands its
 * path to an opener, here a fake that records paths instead of launching anything.
 */
#include "logging/logs_folder.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "log_test_files.h"
#include "temp_dir.h"

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::FakeOpener;
using orvanta::testing::TempDir;

TEST(OpenLogsFolder, CreatesTheFolderAndOpensIt) {
  TempDir dir;
  FakeOpener opener;
  const fs::path data_dir = dir / "data";
  ASSERT_TRUE(open_logs_folder(opener, data_dir).ok());
  EXPECT_TRUE(fs::is_directory(data_dir / "logs"));
  EXPECT_EQ(opener.opened(), std::vector<std::string>{(data_dir / "logs").string()});
}

TEST(OpenLogsFolder, Failures) {
  TempDir dir;
  test::write_text(dir / "file", "x");
  struct Case {
    const char* name;
    fs::path data_dir;
    // When set, the fake opener fails with this text; nullopt lets it succeed, so the first two
    // cases must fail before the opener matters.
    std::optional<std::string> opener_failure;
    std::string error;
  };
  // "caf\xE9" ends in a lone byte that starts a multi-byte sequence, so it is not valid UTF-8.
  // That error has no "Could not open" prefix, unlike the other two.
  const Case cases[] = {
      {"folder not creatable", dir / "file", std::nullopt, "Could not open logs folder: Not a directory"},
      {"path not UTF-8", dir / "caf\xE9", std::nullopt, "The logs folder path is not valid UTF-8."},
      {"opener refuses", dir / "data", "no file manager", "Could not open logs folder: no file manager"},
  };
  for (const auto& c : cases) {
    FakeOpener opener;
    opener.failure = c.opener_failure;
    auto opened = open_logs_folder(opener, c.data_dir);
    ASSERT_FALSE(opened.ok()) << c.name;
    EXPECT_EQ(opened.error(), c.error) << c.name;
    EXPECT_TRUE(opener.opened().empty()) << c.name;
  }
}

}  // namespace
}  // namespace orvanta::logging
