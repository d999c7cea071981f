// The one atomic replacement, its steps failed through the system-call seam.
#include "common/atomic_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "file_text.h"
#include "temp_dir.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::TempDir;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

void write_plain(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

bool is_folder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Every sync the replacement made, in order: true for a folder, false for a file.
std::vector<bool> syncs;
int recording_sync(int fd) {
  syncs.push_back(is_folder(fd));
  return ReplaceCalls::system().sync(fd);
}

ssize_t failing_write(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
// A short write first, then the disk fills: what reached the temporary file must not reach the target.
ssize_t half_then_failing_write(int fd, const void* data, std::size_t size) {
  static bool wrote_half = false;
  if (!wrote_half) {
    wrote_half = true;
    return ::write(fd, data, size / 2);
  }
  wrote_half = false;
  errno = ENOSPC;
  return -1;
}
int failing_file_sync(int fd) {
  if (is_folder(fd)) return ::fsync(fd);
  errno = EIO;
  return -1;
}
int failing_folder_sync(int fd) {
  if (!is_folder(fd)) return ::fsync(fd);
  errno = EIO;
  return -1;
}
int failing_rename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}
int failing_unlink(const char*) {
  errno = EACCES;
  return -1;
}

ReplaceOptions options_for(const fs::path& temp, bool exclusive) {
  ReplaceOptions options;
  options.temp = temp;
  options.exclusive = exclusive;
  return options;
}

TEST(AtomicReplace, ReplacesTheTargetWholeSyncingTheDataThenTheFolder) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "create or truncate");
    TempDir dir;
    const fs::path target = dir / "show.orvanta";
    write_plain(target, "the old, longer contents");
    ReplaceOptions options = options_for(dir / ".show.orvanta.1.0.tmp", exclusive);
    options.calls.sync = recording_sync;
    syncs.clear();
    ASSERT_TRUE(replace_file_atomically(target, "new", options));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"show.orvanta"});
    EXPECT_EQ(syncs, (std::vector<bool>{false, true})) << "the file's data first, the folder after the rename";
  }
}

TEST(AtomicReplace, AFailedStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
  struct Case {
    const char* name;
    ReplaceCalls calls;
    ReplaceStep step;
    const char* error;
  };
  const ReplaceCalls real = ReplaceCalls::system();
  const Case cases[] = {
      {"write", {failing_write, real.sync, real.rename, real.unlink}, ReplaceStep::Write, std::strerror(ENOSPC)},
      {"write after a partial write", {half_then_failing_write, real.sync, real.rename, real.unlink}, ReplaceStep::Write,
       std::strerror(ENOSPC)},
      {"sync", {real.write, failing_file_sync, real.rename, real.unlink}, ReplaceStep::Sync, std::strerror(EIO)},
      {"rename", {real.write, real.sync, failing_rename, real.unlink}, ReplaceStep::Rename, std::strerror(EXDEV)},
  };
  for (bool exclusive : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (exclusive ? ", exclusive" : ", create or truncate"));
      TempDir dir;
      const fs::path target = dir / "file.json";
      write_plain(target, "before");
      ReplaceOptions options = options_for(dir / "file.json.7.tmp", exclusive);
      options.calls = c.calls;
      ReplaceStep failed_at = ReplaceStep::Create;
      Status replaced = replace_file_atomically(target, "after, and then some", options, &failed_at);
      ASSERT_FALSE(replaced);
      EXPECT_EQ(replaced.error(), c.error);
      EXPECT_EQ(failed_at, c.step);
      EXPECT_EQ(slurp(target), "before");
      EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"file.json"});
    }
  }
}

TEST(AtomicReplace, AFailedFolderSyncIsAFailureAfterTheRename) {
  TempDir dir;
  const fs::path target = dir / "settings.json";
  write_plain(target, "before");
  ReplaceOptions options = options_for(dir / ".settings.json.tmp", true);
  options.calls.sync = failing_folder_sync;
  ReplaceStep failed_at = ReplaceStep::Create;
  Status replaced = replace_file_atomically(target, "after", options, &failed_at);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(failed_at, ReplaceStep::SyncFolder);
  EXPECT_EQ(replaced.error(), std::strerror(EIO));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"settings.json"});
}

TEST(AtomicReplace, ExclusiveCreationRefusesALeftoverWhileTruncationReusesIt) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "create or truncate");
    TempDir dir;
    const fs::path target = dir / "file";
    const fs::path temp = dir / "file.tmp";
    write_plain(target, "before");
    write_plain(temp, "a crashed process's leftover");
    ReplaceStep failed_at = ReplaceStep::Write;
    Status replaced = replace_file_atomically(target, "after", options_for(temp, exclusive), &failed_at);
    if (exclusive) {
      ASSERT_FALSE(replaced);
      EXPECT_EQ(failed_at, ReplaceStep::Create);
      EXPECT_EQ(replaced.error(), std::strerror(EEXIST));
      EXPECT_EQ(slurp(target), "before");
      EXPECT_EQ(slurp(temp), "a crashed process's leftover") << "not ours to delete";
    } else {
      ASSERT_TRUE(replaced) << replaced.error();
      EXPECT_EQ(slurp(target), "after");
      EXPECT_FALSE(fs::exists(temp));
    }
  }
}

TEST(AtomicReplace, PermissionsAreKeptOrTakenFromTheOptions) {
  struct Case {
    bool keep;
    mode_t mode;
    bool target_exists;
    mode_t expected;
  };
  const Case cases[] = {
      {true, 0666, true, 0640},    // a replaced file keeps its bits
      {true, 0600, false, 0600},   // a new file has the options' bits
      {false, 0600, true, 0600},   // not kept: the options' bits win
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.mode) + " " + std::to_string(c.target_exists));
    TempDir dir;
    const fs::path target = dir / "file";
    if (c.target_exists) {
      write_plain(target, "before");
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    ReplaceOptions options = options_for(dir / "file.tmp", true);
    options.keep_permissions = c.keep;
    options.mode = c.mode;
    const mode_t mask = ::umask(022);
    Status replaced = replace_file_atomically(target, "after", options);
    ::umask(mask);
    ASSERT_TRUE(replaced) << replaced.error();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
}

TEST(AtomicReplace, AFailedCleanUpIsToldInTheMessageOrOnStandardError) {
  const ReplaceCalls real = ReplaceCalls::system();
  for (bool on_stderr : {false, true}) {
    SCOPED_TRACE(on_stderr ? "standard error" : "in the message");
    TempDir dir;
    const fs::path target = dir / "file";
    write_plain(target, "before");
    ReplaceOptions options = options_for(dir / "file.tmp", false);
    options.calls = {real.write, real.sync, failing_rename, failing_unlink};
    options.cleanup_text = "could not remove temporary file";
    options.cleanup_on_stderr = on_stderr;
    ::testing::internal::CaptureStderr();
    Status replaced = replace_file_atomically(target, "after", options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(replaced);
    const std::string cleanup = std::string("could not remove temporary file: ") + std::strerror(EACCES);
    if (on_stderr) {
      EXPECT_EQ(replaced.error(), std::strerror(EXDEV));
      EXPECT_EQ(err, cleanup + "\n");
    } else {
      EXPECT_EQ(replaced.error(), std::string(std::strerror(EXDEV)) + "; " + cleanup);
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(slurp(target), "before");
  }
}

}  // namespace
}  // namespace orvanta
