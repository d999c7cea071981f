// The one atomic replacement, its steps failed through the system-call seam, with the options of
// every file the two programs replace: a caller's options must not weaken what a failure leaves.
#include "common/atomic_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "documents/preferences.h"
#include "documents/show_file.h"
#include "file_text.h"
#include "host/login_items_files.h"
#include "store/atomic_file.h"
#include "temp_dir.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::TempDir;

// Gives bare file names in a set, so a test can compare the whole folder with the one name it
// expects: a leftover temporary file shows up as an extra element.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the text
// can be read back at once. Opening it also empties a file that was there.
void write_plain(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

bool is_folder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Every sync the replacement made, in order: true for a folder, false for a file.
std::vector<bool> syncs;
// Passes the call on to the real sync after noting it, so the replacement runs to its end. The
// record is shared by the whole program: a test has to clear it before each replacement it looks
// at.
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
  // The flag lives across calls: the first call writes half, the second fails. Offered the 20
  // bytes of "after, and then some" at once, it writes 10 and returns 10, and the call for the
  // rest gets ENOSPC.
  static bool wrote_half = false;
  if (!wrote_half) {
    wrote_half = true;
    return ::write(fd, data, size / 2);
  }
  // Set back so that the next caller's scene starts with a half write again. Without this, later
  // scenes would fail at their first write and the partial case would go untested.
  wrote_half = false;
  errno = ENOSPC;
  return -1;
}
// Folder syncs go through, so the only step that can fail here is the one on the data, before the
// rename.
int failing_file_sync(int fd) {
  if (is_folder(fd)) return ::fsync(fd);
  errno = EIO;
  return -1;
}
// The mirror of failing_file_sync: the data is synced for real, which lets the replacement get
// past the rename before it fails.
int failing_folder_sync(int fd) {
  if (!is_folder(fd)) return ::fsync(fd);
  errno = EIO;
  return -1;
}
// Uses another errno than failing_unlink, so a message that carries both failures shows which text
// came from which step.
int failing_rename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}
int failing_unlink(const char*) {
  errno = EACCES;
  return -1;
}

// Sets only these two fields. The others keep the defaults of ReplaceOptions, so the first two
// entries of callers() also test those defaults.
ReplaceOptions options_for(const fs::path& temp, bool exclusive) {
  ReplaceOptions options;
  options.temp = temp;
  options.exclusive = exclusive;
  return options;
}

// A replaced file with the options its writer uses (the plain options both ways of creating the
// temporary file). `options` gets the folder and the target inside it. The rest is what those options
// are expected to say, spelled out: a changed leftover rule or clean-up text is a change users see.
struct Caller {
  const char* name;
  const char* target;
  // A function and not a ready value, because the temporary folder is made anew for each Scene and
  // the paths are known only then.
  std::function<ReplaceOptions(const fs::path& dir, const fs::path& target)> options;
  bool exclusive;
  const char* cleanup_text;
  bool cleanup_on_stderr;
};

// Built on the first call and shared from then on. An entry added here goes through each test that
// loops over callers(), so its last three values must match what its options really say.
const std::vector<Caller>& callers() {
  static const std::vector<Caller> all = {
      {"exclusive", "file.json", [](const fs::path& dir, const fs::path&) { return options_for(dir / "file.json.7.tmp", true); },
       true, "could not remove temporary file", false},
      {"create or truncate", "file.json",
       [](const fs::path& dir, const fs::path&) { return options_for(dir / "file.json.7.tmp", false); },
       false, "could not remove temporary file", false},
      {"show file", "Gala.orvanta",
       [](const fs::path& dir, const fs::path&) {
         return documents::show_replace_options(documents::show_temp_path(dir, "Gala.orvanta", "studio", 4242, 0));
       },
       true, "could not remove temporary file", false},
      {"preferences", "preferences.json",
       [](const fs::path&, const fs::path& target) {
         return documents::preferences_replace_options(documents::preferences_temp_path(target, 4242));
       },
       false, "Could not remove temporary preferences file", true},
      {"login item entry", "Orvanta.desktop",
       [](const fs::path&, const fs::path& target) {
         return host::login_files::entry_replace_options(host::login_files::entry_temp_path(target, 4242));
       },
       false, "Could not remove temporary login item file", true},
      {"service store", "presets.json",
       [](const fs::path&, const fs::path& target) {
         return daemon::service_replace_options(daemon::service_temp_path(target, 4242, 0));
       },
       true, "could not remove temporary file", false},
  };
  return all;
}

// A folder holding the caller's target with "before" in it, owner and group may read it, and the
// caller's options for replacing it.
struct Scene {
  // The target is built from dir, and the options from both. Members are initialised in the order
  // they are declared, so dir, target and options must stay in that order below.
  explicit Scene(const Caller& caller) : target(dir / caller.target), options(caller.options(dir.path(), target)) {
    write_plain(target, "before");
    // The mode is set by chmod because the bits of a newly created file depend on the umask. It
    // throws because a fatal gtest assertion cannot be used in a constructor.
    if (::chmod(target.c_str(), 0640) != 0) throw std::runtime_error("chmod failed");
  }
  TempDir dir;
  fs::path target;
  ReplaceOptions options;
};

TEST(AtomicReplace, ReplacesTheTargetWholeSyncingTheDataThenTheFolder) {
  for (const auto& caller : callers()) {
    SCOPED_TRACE(caller.name);
    Scene scene(caller);
    // Longer than the new text on purpose: writing "new" over it in place without truncating would
    // leave the old tail behind, and the comparison below would fail.
    write_plain(scene.target, "the old, longer contents");
    // A rename is atomic only within one file system, and the folder synced afterwards must be the
    // one whose entry changed. A temporary file beside the target meets both.
    ASSERT_EQ(scene.options.temp.parent_path(), scene.dir.path()) << "the temporary file sits beside the target";
    scene.options.calls.sync = recording_sync;
    // The record still holds the previous caller's two syncs at this point.
    syncs.clear();
    const Status replaced = replace_file_atomically(scene.target, "new", scene.options);
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(slurp(scene.target), "new");
    EXPECT_EQ(names_in(scene.dir.path()), std::set<std::string>{caller.target});
    EXPECT_EQ(syncs, (std::vector<bool>{false, true})) << "the file's data first, the folder after the rename";
  }
}

// Runs each caller with one system call swapped for a failing one and the rest real, so the
// reported step and error can come only from that call. The real unlink lets the clean-up work.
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
      {"write after a partial write", {half_then_failing_write, real.sync, real.rename, real.unlink}, ReplaceStep::Write, std::strerror(ENOSPC)},
      {"sync", {real.write, failing_file_sync, real.rename, real.unlink}, ReplaceStep::Sync, std::strerror(EIO)},
      {"rename", {real.write, real.sync, failing_rename, real.unlink}, ReplaceStep::Rename, std::strerror(EXDEV)},
  };
  for (const auto& caller : callers()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(caller.name) + ", failing at the " + c.name);
      Scene scene(caller);
      ASSERT_EQ(scene.options.temp.parent_path(), scene.dir.path()) << "the temporary file sits beside the target";
      scene.options.calls = c.calls;
      // No case expects Create, so this start value cannot pass for an answer if the replacement
      // leaves failed_at unset.
      ReplaceStep failed_at = ReplaceStep::Create;
      Status replaced = replace_file_atomically(scene.target, "after, and then some", scene.options, &failed_at);
      ASSERT_FALSE(replaced);
      EXPECT_EQ(replaced.error(), c.error);
      EXPECT_EQ(failed_at, c.step);
      EXPECT_EQ(slurp(scene.target), "before");
      struct stat st {};
      ASSERT_EQ(::stat(scene.target.c_str(), &st), 0);
      // The mask drops the file type bits and keeps the permission, set-id and sticky bits. 0640
      // is what Scene gave the target.
      EXPECT_EQ(st.st_mode & 07777, 0640u) << "the target's permissions are untouched";
      EXPECT_EQ(names_in(scene.dir.path()), std::set<std::string>{caller.target});
    }
  }
}

// The one failure that leaves the new contents in place. A caller that gets SyncFolder must not
// conclude that the old file is still there; what failed is only the sync of the folder after the
// rename.
TEST(AtomicReplace, AFailedFolderSyncIsAFailureAfterTheRename) {
  for (const auto& caller : callers()) {
    SCOPED_TRACE(caller.name);
    Scene scene(caller);
    scene.options.calls.sync = failing_folder_sync;
    ReplaceStep failed_at = ReplaceStep::Create;
    Status replaced = replace_file_atomically(scene.target, "after", scene.options, &failed_at);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(failed_at, ReplaceStep::SyncFolder);
    EXPECT_EQ(replaced.error(), std::strerror(EIO));
    EXPECT_EQ(slurp(scene.target), "after") << "the rename had happened";
    EXPECT_EQ(names_in(scene.dir.path()), std::set<std::string>{caller.target});
  }
}

TEST(AtomicReplace, ExclusiveCreationRefusesALeftoverWhileTruncationReusesIt) {
  for (const auto& caller : callers()) {
    SCOPED_TRACE(caller.name);
    Scene scene(caller);
    const fs::path& target = scene.target;
    const fs::path& temp = scene.options.temp;
    // Placed at the exact path the options will use, so the creation step is certain to meet it.
    write_plain(temp, "a crashed process's leftover");
    // Starts at a step other than the expected Create, so the check below proves that the
    // replacement set it.
    ReplaceStep failed_at = ReplaceStep::Write;
    Status replaced = replace_file_atomically(target, "after", scene.options, &failed_at);
    ASSERT_EQ(scene.options.exclusive, caller.exclusive);
    if (caller.exclusive) {
      ASSERT_FALSE(replaced);
      EXPECT_EQ(failed_at, ReplaceStep::Create);
      EXPECT_EQ(replaced.error(), std::strerror(EEXIST));
      EXPECT_EQ(slurp(target), "before");
      EXPECT_EQ(slurp(temp), "a crashed process's leftover") << "not ours to delete";
    } else {
      ASSERT_TRUE(replaced) << replaced.error();
      // The leftover is longer than "after", so reusing the file without emptying it would leave a
      // tail in the target.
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
  // The first row has mode 0666, which the umask of 022 would turn into 0644. The expected 0640
  // can therefore come only from the old target.
  const Case cases[] = {
      {true, 0666, true, 0640},   // a replaced file keeps its bits
      {true, 0600, false, 0600},  // a new file has the options' bits
      {false, 0600, true, 0600},  // not kept: the options' bits win
  };
  for (const auto& c : cases) {
    // The mode is printed in decimal here: 0666 reads as 438 and 0600 as 384.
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
    // The umask belongs to the whole process, so it is fixed for this one call and put back before
    // an assertion can leave the test. 022 takes nothing from 0600, so the last two rows expect
    // their mode unchanged.
    const mode_t mask = ::umask(022);
    Status replaced = replace_file_atomically(target, "after", options);
    ::umask(mask);
    ASSERT_TRUE(replaced) << replaced.error();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
}

// Two failures in one replacement: the rename fails, and then the unlink that should remove the
// temporary file. The caller's options decide where the second one is told, but the first must be
// the returned error either way.
TEST(AtomicReplace, AFailedCleanUpIsToldInTheMessageOrOnStandardError) {
  const ReplaceCalls real = ReplaceCalls::system();
  for (const auto& caller : callers()) {
    SCOPED_TRACE(caller.name);
    Scene scene(caller);
    const fs::path& target = scene.target;
    ReplaceOptions& options = scene.options;
    EXPECT_EQ(options.cleanup_text, caller.cleanup_text);
    EXPECT_EQ(options.cleanup_on_stderr, caller.cleanup_on_stderr);
    options.calls = {real.write, real.sync, failing_rename, failing_unlink};
    ::testing::internal::CaptureStderr();
    Status replaced = replace_file_atomically(target, "after", options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(replaced);
    const std::string cleanup = std::string(caller.cleanup_text) + ": " + std::strerror(EACCES);
    if (caller.cleanup_on_stderr) {
      // The clean-up text must stay out of the returned error here, or the user would be told
      // twice.
      EXPECT_EQ(replaced.error(), std::strerror(EXDEV));
      EXPECT_EQ(err, cleanup + "\n");
    } else {
      // Both failures in one message, the cause first: the rename's text, "; ", then the clean-up
      // text with the unlink's error.
      EXPECT_EQ(replaced.error(), std::string(std::strerror(EXDEV)) + "; " + cleanup);
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(slurp(target), "before");
  }
}

}  // namespace
}  // namespace orvanta
