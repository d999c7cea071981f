/*
 * Plants leftover temporary files beside two targets and checks, by the returned count, by which
 * names survive and by the target's own content, what the sweep deletes.
 */
#include "store/temp_sweep.h"

#include <gtest/gtest.h>

#include "store/atomic_file.h"
#include "temp_folder.h"

namespace orvanta::daemon {
namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

TEST(TempSweep, RemovesOnlyStaleTempFilesOfTheGivenTargets) {
  TempFolder folder;
  const fs::path presets = folder.path() / "presets.json";
  const fs::path settings = folder.path() / "settings.json";
  ASSERT_TRUE(write_file_atomically(presets, "{}"));
  const char* stale[] = {".presets.json.tmp-4242-0", ".presets.json.tmp-4242-17", ".settings.json.tmp-1-0"};
  // Near misses, which must survive even when old enough: another target's file, the bare prefix
  // with no numbers after it, a name without the leading dot, and two of other patterns.
  const char* kept[] = {".other.json.tmp-4242-0", ".presets.json.tmp-", "presets.json.tmp-1-0",
                        ".Show.orvanta.4242.0.tmp", "notes.txt"};
  for (const char* name : stale) folder.write(name, "partial");
  for (const char* name : kept) folder.write(name, "keep");

  // Files changed after the process started belong to a run that is still writing.
  EXPECT_EQ(sweep_stale_temp_files({presets, settings}, fs::file_time_type::clock::now() - std::chrono::hours(1)), 0u);
  // A cutoff five seconds ahead makes the files just written count as old, so the three stale
  // names go.
  EXPECT_EQ(sweep_stale_temp_files({presets, settings}, fs::file_time_type::clock::now() + std::chrono::seconds(5)), 3u);
  for (const char* name : stale) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
  EXPECT_EQ(folder.read("presets.json"), "{}");
}

TEST(TempSweep, AMissingFolderRemovesNothing) {
  TempFolder folder;
  // The target's parent does not exist, which must give 0, not an exception.
  EXPECT_EQ(sweep_stale_temp_files({folder.path() / "absent" / "presets.json"}, fs::file_time_type::clock::now()), 0u);
}

}  // namespace
}  // namespace orvanta::daemon
