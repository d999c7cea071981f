/*
 * Exercises the two operations on the logs folder with real files: prepare_logs_folder creates it,
 * restricts its permissions and deletes oversized logs, and append_line adds one line, rotating
 * first if the line would not fit. Rotation moves orvanta.log to orvanta.1.log and so on up to
 * orvanta.3.log, whose old content is lost. The tests seed files of chosen sizes in a fresh
 * temporary folder, make the call, and compare sizes, contents or error texts.
 */
#include "logging/log_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>

#include "log_test_files.h"
#include "logging/directory_lock.h"
#include "temp_dir.h"

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;
using namespace orvanta::logging::test;
using orvanta::testing::TempDir;

// The length includes the line feed, which replaces the last fill character. It must be at least
// 1, since back() on an empty string is undefined.
std::string line_of(std::size_t length, char fill = 'r') {
  std::string line(length, fill);
  line.back() = '\n';
  return line;
}

// Sizes of the four log files; nullopt for a file that does not exist.
std::map<std::string, std::optional<std::uintmax_t>> sizes(const fs::path& dir) {
  std::map<std::string, std::optional<std::uintmax_t>> out;
  for (const char* name : kLogFileNames) {
    std::error_code ec;
    // The overload with an error code does not throw for a missing file, so absence can be
    // recorded as nullopt and told apart from an empty file of size 0.
    const auto size = fs::file_size(dir / name, ec);
    out[name] = ec ? std::nullopt : std::optional<std::uintmax_t>(size);
  }
  return out;
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(AppendLine, CreatesTheCurrentFileAndAppendsWholeLines) {
  TempDir dir;
  ASSERT_TRUE(append_line(dir.path(), "first\n").ok());
  ASSERT_TRUE(append_line(dir.path(), "second\n").ok());
  EXPECT_EQ(read_text(dir / "orvanta.log"), "first\nsecond\n");
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(dir / "orvanta.log"), static_cast<fs::perms>(0666 & ~mask));
  EXPECT_TRUE(fs::exists(dir / kLockFileName));
  EXPECT_EQ(fs::file_size(dir / kLockFileName), 0u) << "the lock file's content is never written";
}

TEST(AppendLine, RotatesWhenTheLineWouldPassTheLimitAndSkipsMissingOlderFiles) {
  TempDir dir;
  // 1,048,000 + 700 = 1,048,700 bytes would pass the limit, so the old content moves whole to
  // orvanta.1.log and the new file holds just the line.
  write_filler(dir / "orvanta.log", 1'048'000);
  const std::string line = line_of(700);
  ASSERT_TRUE(append_line(dir.path(), line).ok());
  EXPECT_EQ(read_text(dir / "orvanta.log"), line);
  EXPECT_EQ(fs::file_size(dir / "orvanta.1.log"), 1'048'000u);
  EXPECT_FALSE(fs::exists(dir / "orvanta.2.log"));
  EXPECT_FALSE(fs::exists(dir / "orvanta.3.log"));
}

// "current\n" is 8 bytes, so the line brings the total to the limit plus 6. The moves have to run
// from the oldest file to the newest, or a rename would overwrite a file that has not been shifted
// yet.
TEST(AppendLine, RotationShiftsEveryFileAndDropsTheOldest) {
  TempDir dir;
  write_text(dir / "orvanta.log", "current\n");
  write_text(dir / "orvanta.1.log", "one\n");
  write_text(dir / "orvanta.2.log", "two\n");
  write_text(dir / "orvanta.3.log", "three\n");
  const std::string line = line_of(kFileLimit - 2);  // "current\n" + this passes the limit
  ASSERT_TRUE(append_line(dir.path(), line).ok());
  EXPECT_EQ(read_text(dir / "orvanta.log"), line);
  EXPECT_EQ(read_text(dir / "orvanta.1.log"), "current\n");
  EXPECT_EQ(read_text(dir / "orvanta.2.log"), "one\n");
  EXPECT_EQ(read_text(dir / "orvanta.3.log"), "two\n");
}

// A missing orvanta.1.log must not stop the shift: "two" still moves to orvanta.3.log, and the gap
// moves along to orvanta.2.log.
TEST(AppendLine, RotationWithAGapInTheOlderFiles) {
  TempDir dir;
  write_text(dir / "orvanta.log", "current\n");
  write_text(dir / "orvanta.2.log", "two\n");
  ASSERT_TRUE(append_line(dir.path(), line_of(kFileLimit)).ok());
  EXPECT_EQ(read_text(dir / "orvanta.1.log"), "current\n");
  EXPECT_FALSE(fs::exists(dir / "orvanta.2.log"));
  EXPECT_EQ(read_text(dir / "orvanta.3.log"), "two\n");
}

// The boundary is inclusive: (limit - 100) + 100 equals the limit and stays in one file, while 101
// is one byte too many and rotates. A line of exactly the limit fits only into an empty log, so a
// single existing byte forces a rotation.
TEST(AppendLine, TheLimitItselfStillFits) {
  struct Case {
    std::uintmax_t existing;
    std::size_t line;
    bool rotates;
  };
  const Case cases[] = {
      {kFileLimit - 100, 100, false},
      {kFileLimit - 100, 101, true},
      {0, kFileLimit, false},
      {1, kFileLimit, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // For size 0 no file is written, so that case also covers a log that does not exist yet.
    if (c.existing > 0) write_filler(dir / "orvanta.log", c.existing);
    ASSERT_TRUE(append_line(dir.path(), line_of(c.line)).ok());
    const auto after = sizes(dir.path());
    if (c.rotates) {
      EXPECT_EQ(after.at("orvanta.log"), c.line) << c.existing << " + " << c.line;
      EXPECT_EQ(after.at("orvanta.1.log"), c.existing) << c.existing << " + " << c.line;
    } else {
      EXPECT_EQ(after.at("orvanta.log"), c.existing + c.line) << c.existing << " + " << c.line;
      EXPECT_EQ(after.at("orvanta.1.log"), std::nullopt) << c.existing << " + " << c.line;
    }
  }
}

// Such a line would not fit even into an empty file. It has to be refused before rotating, or the
// current log would be shifted away for nothing.
TEST(AppendLine, RefusesALineLongerThanTheFileLimit) {
  TempDir dir;
  write_text(dir / "orvanta.log", "kept\n");
  auto written = append_line(dir.path(), line_of(kFileLimit + 1));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Log record exceeds file limit");
  EXPECT_EQ(read_text(dir / "orvanta.log"), "kept\n");
  EXPECT_FALSE(fs::exists(dir / "orvanta.1.log"));
}

TEST(AppendLine, FailsWithTheSystemsTextAndReleasesTheLock) {
  TempDir dir;
  const fs::path gone = dir / "gone";
  // append_line does not create the folder; that is left to prepare_logs_folder, so a folder that
  // has vanished is an error here.
  auto missing = append_line(gone, "x\n");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");

  fs::create_directory(dir / "orvanta.log");  // the current file cannot be opened for appending
  auto blocked = append_line(dir.path(), "x\n");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "Is a directory");
  // The lock was released: taking it again here does not block.
  auto lock = DirectoryLock::acquire(dir.path());
  EXPECT_TRUE(lock.ok());
}

TEST(PrepareLogsFolder, CreatesTheFolderOwnerOnly) {
  TempDir dir;
  const fs::path logs = dir / "data" / "logs";
  ASSERT_TRUE(prepare_logs_folder(logs).ok());
  EXPECT_TRUE(fs::is_directory(logs));
  EXPECT_EQ(mode_of(logs), fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(logs / kLockFileName));

  // Widens the mode again, so that the second call has something to correct.
  fs::permissions(logs, static_cast<fs::perms>(0755));
  ASSERT_TRUE(prepare_logs_folder(logs).ok());
  EXPECT_EQ(mode_of(logs), fs::perms::owner_all) << "an existing folder is made owner-only too";
}

// The comparison is strict: a file of exactly the limit stays, and one byte more is deleted.
TEST(PrepareLogsFolder, DeletesOnlyFilesLargerThanTheLimit) {
  TempDir dir;
  write_filler(dir / "orvanta.log", 10);
  write_filler(dir / "orvanta.1.log", kFileLimit + 1);
  write_filler(dir / "orvanta.2.log", 2'000'000);
  write_filler(dir / "orvanta.3.log", kFileLimit);
  write_filler(dir / "orvanta.4.log", 3'000'000);  // not one of the log files: left alone
  ASSERT_TRUE(prepare_logs_folder(dir.path()).ok());
  const auto after = sizes(dir.path());
  EXPECT_EQ(after.at("orvanta.log"), 10u);
  EXPECT_EQ(after.at("orvanta.1.log"), std::nullopt);
  EXPECT_EQ(after.at("orvanta.2.log"), std::nullopt);
  EXPECT_EQ(after.at("orvanta.3.log"), kFileLimit);
  EXPECT_TRUE(fs::exists(dir / "orvanta.4.log"));
}

TEST(PrepareLogsFolder, SkipsMissingFiles) {
  TempDir dir;
  // The only file present is oversized, so after the call none of the four exist, and the three
  // that were missing from the start caused no error.
  write_filler(dir / "orvanta.2.log", 2'000'000);
  ASSERT_TRUE(prepare_logs_folder(dir.path()).ok());
  for (const auto& [name, size] : sizes(dir.path())) EXPECT_EQ(size, std::nullopt) << name;
}

TEST(PrepareLogsFolder, FailuresCarryTheInitializeLogsText) {
  TempDir dir;
  write_text(dir / "file", "x");
  auto under_file = prepare_logs_folder(dir / "file" / "logs");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error(), "Could not initialize logs: Not a directory");

  fs::create_directory(dir / "logs");
  // Opening a directory for writing fails with "Is a directory", so this blocks the lock step
  // after the folder itself was found usable.
  fs::create_directory(dir / "logs" / kLockFileName);  // the lock file cannot be opened for writing
  auto no_lock = prepare_logs_folder(dir / "logs");
  ASSERT_FALSE(no_lock.ok());
  EXPECT_EQ(no_lock.error(), "Could not initialize logs: Is a directory");
}

}  // namespace
}  // namespace orvanta::logging
