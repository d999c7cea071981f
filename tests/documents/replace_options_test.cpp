// Each of the Shell's replaced files, with its own replacement options, failed at every step.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/atomic_replace.h"
#include "documents/preferences.h"
#include "documents/show_file.h"
#include "file_text.h"
#include "host/login_items_files.h"
#include "temp_dir.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::TempDir;

// Fails the way the system call does, with -1 and errno set, so the code under test takes its
// ordinary error path. The sync and rename versions below do the same with their own errno.
ssize_t failing_write(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
int failing_sync(int) {
  errno = EIO;
  return -1;
}
int failing_rename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

// The options callback takes both folder and target because the show's temporary name is built
// from folder and file name, the other two from the target's full path.
struct FileKind {
  const char* name;
  const char* target;
  std::function<ReplaceOptions(const fs::path& dir, const fs::path& target)> options;
};

TEST(ReplaceOptions, EveryFileKeepsItsTargetAndLeavesNoTemporaryFileWhenAStepFails) {
  const FileKind kinds[] = {
      {"show file", "Gala.orvanta",
       [](const fs::path& dir, const fs::path&) {
         return documents::show_replace_options(documents::show_temp_path(dir, "Gala.orvanta", 4242, 0));
       }},
      {"preferences", "preferences.json",
       [](const fs::path&, const fs::path& target) {
         return documents::preferences_replace_options(documents::preferences_temp_path(target, 4242));
       }},
      {"login item entry", "Orvanta.desktop",
       [](const fs::path&, const fs::path& target) {
         return host::login_files::entry_replace_options(host::login_files::entry_temp_path(target, 4242));
       }},
  };
  struct Step {
    const char* name;
    void (*inject)(ReplaceCalls&);
    ReplaceStep step;
  };
  // The sync that fails is the one before the rename, so in all three cases the target must stay
  // as it was.
  const Step steps[] = {
      {"write", [](ReplaceCalls& c) { c.write = failing_write; }, ReplaceStep::Write},
      {"sync", [](ReplaceCalls& c) { c.sync = failing_sync; }, ReplaceStep::Sync},
      {"rename", [](ReplaceCalls& c) { c.rename = failing_rename; }, ReplaceStep::Rename},
  };
  for (const auto& kind : kinds) {
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(kind.name) + ", failing at the " + step.name);
      TempDir dir;
      const fs::path target = dir / kind.target;
      std::ofstream(target, std::ios::binary) << "what was there";
      // Set explicitly because the creation mask shapes a new file's mode; the same bits are
      // compared after the failure.
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
      ReplaceOptions options = kind.options(dir.path(), target);
      // A rename replaces the target in one step only within one file system, hence the shared
      // folder.
      ASSERT_EQ(options.temp.parent_path(), dir.path()) << "the temporary file sits beside the target";
      // Swapped in after the options are built, so the rest of them stays as the file kind defines
      // it.
      step.inject(options.calls);
      // Starts as a step that no case expects, so a failure that did not report its step would
      // show up in the comparison.
      ReplaceStep failed_at = ReplaceStep::Create;
      ASSERT_FALSE(replace_file_atomically(target, "what was meant to replace it", options, &failed_at));
      EXPECT_EQ(failed_at, step.step);
      EXPECT_EQ(slurp(target), "what was there");
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      std::set<std::string> names;
      for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
      EXPECT_EQ(names, std::set<std::string>{kind.target});
    }
  }
}

}  // namespace
}  // namespace orvanta
