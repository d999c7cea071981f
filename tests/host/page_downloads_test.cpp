// Which downloads the Shell takes for its page, and the names it saves them under.
#include "host/page_downloads.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace orvanta::host {
namespace {

TEST(PageDownloads, OnlyThePagesOwnAddressesFromItsOwnOriginAreTaken) {
  struct Case {
    const char* page;
    const char* download;
    bool taken;
  };
  const Case cases[] = {
      {"orvanta://app/index.html", "blob:orvanta://app/5b1f-44c2", true},
      {"orvanta://app/index.html", "data:application/json;base64,e30=", true},
      {"orvanta://app", "blob:orvanta://app/5b1f", true},
      // Another page, or an address the page did not make.
      {"http://127.0.0.1:8090/index.html", "blob:http://127.0.0.1:8090/5b1f", false},
      {"http://127.0.0.1:8090/index.html", "data:text/plain,hi", false},
      {"orvanta://apple/index.html", "data:text/plain,hi", false},
      {"orvanta://app/index.html", "blob:orvanta://apple/5b1f", false},
      {"orvanta://app/index.html", "blob:http://127.0.0.1/5b1f", false},
      {"orvanta://app/index.html", "http://127.0.0.1/file.json", false},
      {"orvanta://app/index.html", "file:///etc/passwd", false},
      {"", "data:text/plain,hi", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_page_download("orvanta://app", c.page, c.download), c.taken) << c.page << " -> " << c.download;
  }
}

// Slash and backslash both separate, so "a\\b.json" becomes "b.json". When nothing usable follows
// the last separator, as in "folder/" or "..", the name falls back to "download".
TEST(PageDownloads, TheSuggestedNameKeepsOnlyItsLastPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"Layout-14-03-27.json", "Layout-14-03-27.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/cron.d/job", "job"},
      {"a\\b.json", "b.json"},
      {"", "download"},
      {"..", "download"},
      {"folder/", "download"},
  };
  for (const auto& [suggested, plain] : cases) EXPECT_EQ(plain_file_name(suggested), plain) << suggested;
}

// Numbers are tried upwards from 1 until a name is free, and each file written here pushes the
// answer one step on.
TEST(PageDownloads, ANameInUseGetsTheNextNumberBeforeItsExtension) {
  const testing::TempDir folder("orvanta-downloads");
  EXPECT_EQ(free_download_path(folder.path(), "Wide.json", {}), folder / "Wide.json");
  std::ofstream(folder / "Wide.json") << "{}";
  EXPECT_EQ(free_download_path(folder.path(), "Wide.json", {}), folder / "Wide (1).json");
  std::ofstream(folder / "Wide (1).json") << "{}";
  // A name handed to a download still under way counts as taken, and so does a dangling link.
  EXPECT_EQ(free_download_path(folder.path(), "Wide.json", {folder / "Wide (2).json"}), folder / "Wide (3).json");
  // The link's target is never created, so a check that follows links would call "Wide (2).json"
  // free. The set of running downloads is empty this time, which leaves the link alone to push the
  // answer to 3.
  std::filesystem::create_symlink(folder / "missing", folder / "Wide (2).json");
  EXPECT_EQ(free_download_path(folder.path(), "Wide.json", {}), folder / "Wide (3).json");
  // With no extension to stand before, the number goes at the end.
  std::ofstream(folder / "notes") << "";
  EXPECT_EQ(free_download_path(folder.path(), "notes", {}), folder / "notes (1)");
}

}  // namespace
}  // namespace orvanta::host
