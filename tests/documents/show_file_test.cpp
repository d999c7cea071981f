/*
 * Tests reading a show's text, splitting and naming its paths, and replacing a show file in one
 * step. A save splits the target path, takes the next value of a process-wide counter for its
 * temporary name, writes that file and renames it over the target. The tests judge it by what is
 * left in the folder as well as by the returned text. The counter also moves on after a save that
 * fails on an existing temporary name. Where another user or an untouched counter is needed, the
 * save runs in a child process.
 */
#include "documents/show_file.h"

#include "documents/show_temp_sweep.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "file_text.h"
#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

// The stream lives only for this statement, so the file is flushed and closed on return; earlier
// contents are cut.
void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission bits and drops the file type. EXPECT is used because a fatal ASSERT cannot
// stand in a function that returns a value; if stat fails, the zeroed struct makes the result 0.
mode_t mode_of(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(ReadShowText, ReadsARegularFileAndRefusesEverythingElseWithoutWaitingOnIt) {
  testing::TempDir dir;
  const auto at = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(at("good.orvanta"), std::ios::binary) << "{\"caf\xc3\xa9\": 1}";
  std::ofstream(at("latin1.orvanta"), std::ios::binary) << "caf\xe9";
  // Opening a pipe for reading normally waits for a writer, so a plain blocking open would hang
  // the test here.
  ASSERT_EQ(::mkfifo(at("pipe.orvanta").c_str(), 0600), 0);  // nobody ever writes to it
  fs::create_directory(at("folder.orvanta"));
  std::ofstream(at("limit.orvanta")).close();
  fs::resize_file(at("limit.orvanta"), kMaxShowFileBytes);  // sparse: only its size is real
  std::ofstream(at("huge.orvanta")).close();
  fs::resize_file(at("huge.orvanta"), kMaxShowFileBytes + 1);
  // Links are judged by what they lead to: this one reads as a show, while the one to /dev/zero,
  // which has no end to read to, is refused.
  fs::create_symlink(at("good.orvanta"), at("link.orvanta"));
  fs::create_symlink("/dev/zero", at("device.orvanta"));

  struct Case {
    std::string path;
    std::optional<std::string> text;  // none: refused with `error`
    std::string error;
  };
  const Case cases[] = {
      {at("good.orvanta"), "{\"caf\xc3\xa9\": 1}", ""},
      {at("link.orvanta"), "{\"caf\xc3\xa9\": 1}", ""},
      {at("latin1.orvanta"), std::nullopt, "Could not read " + at("latin1.orvanta") + ": stream did not contain valid UTF-8"},
      {at("missing.orvanta"), std::nullopt, "Could not read " + at("missing.orvanta") + ": No such file or directory"},
      {at("pipe.orvanta"), std::nullopt, at("pipe.orvanta") + " is not a regular file"},
      {at("folder.orvanta"), std::nullopt, at("folder.orvanta") + " is not a regular file"},
      {at("device.orvanta"), std::nullopt, at("device.orvanta") + " is not a regular file"},
      {at("huge.orvanta"), std::nullopt, at("huge.orvanta") + " is too large to be a show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto read = read_show_text(c.path);
    ASSERT_EQ(read.ok(), c.text.has_value()) << (read.ok() ? *read : read.error());
    if (c.text) EXPECT_EQ(*read, *c.text);
    else EXPECT_EQ(read.error(), c.error);
  }
  // Exactly at the limit is a show's size (all zero bytes, which are valid UTF-8).
  auto at_limit = read_show_text(at("limit.orvanta"));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error();
  EXPECT_EQ(at_limit->size(), kMaxShowFileBytes);
  // The second argument takes the place of the default opening, path included.
  EXPECT_EQ(read_show_text(at("latin1.orvanta"), "Could not read recent show: ").error(),
            "Could not read recent show: stream did not contain valid UTF-8");
}

TEST(SplitTarget, FindsParentAndNameAsTheTextGivesThem) {
  struct Case {
    std::string path;
    std::optional<std::string> parent;
    std::optional<std::string> name;
  };
  // An empty parent is not the same as none: Gala.orvanta has an empty parent, while / has no
  // parent at all. A path ending in .. has a parent but no name. Trailing or doubled slashes and
  // inner single dots do not show in the parts.
  const Case cases[] = {
      {"/Shows/Gala.orvanta", "/Shows", "Gala.orvanta"},
      {"/Gala.orvanta", "/", "Gala.orvanta"},
      {"Gala.orvanta", "", "Gala.orvanta"},
      {"./Gala.orvanta", ".", "Gala.orvanta"},
      {"/Shows/Gala.orvanta/", "/Shows", "Gala.orvanta"},
      {"/Shows/./Gala.orvanta", "/Shows", "Gala.orvanta"},
      {"/Shows//Gala.orvanta", "/Shows", "Gala.orvanta"},
      {"/Shows/..", "/Shows", std::nullopt},
      {"..", "", std::nullopt},
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TargetParts parts = split_target(c.path);
    ASSERT_EQ(parts.parent.has_value(), c.parent.has_value());
    if (c.parent) {
      EXPECT_EQ(parts.parent->string(), *c.parent);
    }
    EXPECT_EQ(parts.name, c.name);
  }
}

TEST(ShowTempPath, NamesTheTargetTheProcessAndTheSequence) {
  EXPECT_EQ(show_temp_path("Shows", "Gala.orvanta", "studio-mac", 4242, 0),
            fs::path("Shows/.Gala.orvanta.studio-mac.4242.0.tmp"));
  EXPECT_EQ(show_temp_path("", "Gala.orvanta", "h", 7, 12), fs::path(".Gala.orvanta.h.7.12.tmp"));
  // The byte 0xE1 is not valid UTF-8 here and becomes U+FFFD, the bytes EF BF BD, so the temporary
  // name is valid text even when the target's is not.
  EXPECT_EQ(show_temp_path("/s", "Gal\xE1.orvanta", "h", 1, 3), fs::path("/s/.Gal\xEF\xBF\xBD.orvanta.h.1.3.tmp"));
}

TEST(WriteShowAtomically, RefusesPathsWithoutParentOrName) {
  // The counter is shared by the whole process, so it is compared with its value at the start, not
  // with a fixed number.
  const std::uint64_t before = SHOW_TEMP_SEQUENCE.load();
  EXPECT_EQ(write_show_atomically("/", "x").error(), "Show file has no parent directory");
  EXPECT_EQ(write_show_atomically("", "x").error(), "Show file has no parent directory");
  TempDir dir;
  EXPECT_EQ(write_show_atomically((dir.path() / "..").string(), "x").error(), "Show file has no name");
  EXPECT_EQ(SHOW_TEMP_SEQUENCE.load(), before) << "a refused path takes no temporary name";
}

TEST(WriteShowAtomically, WritesNewFilesAndReplacesOldOnesByteForByte) {
  TempDir dir;
  const fs::path target = dir / "Gala.orvanta";
  // The length is given because the text holds a zero byte, at which a plain C string would end
  // after 14 of the 22 bytes. The 0xFF shows that writing, unlike reading, does not demand UTF-8.
  const std::string contents = std::string("{\"version\":1}\n\0binary\xFF", 22);
  ASSERT_TRUE(write_show_atomically(target.string(), contents));
  EXPECT_EQ(slurp(target), contents);
  ASSERT_TRUE(write_show_atomically(target.string(), "second"));
  EXPECT_EQ(slurp(target), "second");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Gala.orvanta"}) << "no temporary file stays behind";
}

TEST(WriteShowAtomically, EmptyTextGivesEmptyFile) {
  TempDir dir;
  const fs::path target = dir / "Empty.orvanta";
  put(target, "old contents");
  ASSERT_TRUE(write_show_atomically(target.string(), ""));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(WriteShowAtomically, KeepsTheReplacedFilesPermissions) {
  TempDir dir;
  const fs::path target = dir / "Gala.orvanta";
  put(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(write_show_atomically(target.string(), "new"));
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_EQ(slurp(target), "new");

  // A new file gets 0666 less the creation mask.
  const mode_t old_mask = ::umask(022);
  // The mask holds for the whole process, so it is put back right after the save; 0666 less 022
  // gives 0644.
  const fs::path fresh = dir / "Fresh.orvanta";
  ASSERT_TRUE(write_show_atomically(fresh.string(), "x"));
  ::umask(old_mask);
  EXPECT_EQ(mode_of(fresh), 0644u);
}

TEST(WriteShowAtomically, AnExistingTemporaryNameFailsTheSaveAndTheNextSaveMovesOn) {
  TempDir dir;
  const fs::path target = dir / "Gala.orvanta";
  put(target, "original");
  // No other save runs meanwhile, so the value read here is the one the next save puts in its
  // temporary name.
  const std::uint64_t next = SHOW_TEMP_SEQUENCE.load();
  const fs::path squatter = show_temp_path(dir.path(), "Gala.orvanta", this_host_tag(), ::getpid(), next);
  put(squatter, "left by a crashed process");

  auto refused = write_show_atomically(target.string(), "new");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not save show: File exists");
  EXPECT_EQ(slurp(target), "original");
  EXPECT_EQ(slurp(squatter), "left by a crashed process") << "an existing temporary file is never overwritten";

  ASSERT_TRUE(write_show_atomically(target.string(), "new"));
  EXPECT_EQ(slurp(target), "new");
  // The refused save used up next and the second one next + 1. Had the failure not moved the
  // counter, a retry would meet the same file again.
  EXPECT_EQ(SHOW_TEMP_SEQUENCE.load(), next + 2);
}

TEST(WriteShowAtomically, AFailedRenameRemovesTheTemporaryFile) {
  TempDir dir;
  const fs::path target = dir / "Taken.orvanta";
  // A file cannot be renamed over a folder, so the save gets as far as the rename and fails there.
  fs::create_directory(target);
  put(target / "inside", "keep");
  auto refused = write_show_atomically(target.string(), "new");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Could not save show: ", 0), 0u) << refused.error();
  EXPECT_EQ(refused.error().find("temporary"), std::string::npos) << refused.error();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Taken.orvanta"});
  EXPECT_EQ(slurp(target / "inside"), "keep");
}

TEST(WriteShowAtomically, MissingFolderFailsWithTheSystemsText) {
  TempDir dir;
  auto refused = write_show_atomically((dir / "absent/Gala.orvanta").string(), "x");
  EXPECT_EQ(refused.error(), "Could not save show: No such file or directory");
}

// Overlapping saves to one target each take their own temporary name; all succeed, the last rename
// wins, and the target is always one whole version.
TEST(WriteShowAtomically, OverlappingSavesToOneTargetAllSucceed) {
  TempDir dir;
  const fs::path target = dir / "Gala.orvanta";
  constexpr int kThreads = 8, kSavesEach = 25;
  std::vector<std::string> versions;
  // Length and letter both differ, from 4096 times a to 4103 times h, so a mix of two versions or
  // a cut one equals none of them.
  for (int t = 0; t < kThreads; ++t) versions.push_back(std::string(4096 + t, static_cast<char>('a' + t)));
  std::atomic<int> failures{0};
  std::vector<std::thread> savers;
  for (int t = 0; t < kThreads; ++t)
    savers.emplace_back([&, t] {
      for (int i = 0; i < kSavesEach; ++i)
        if (!write_show_atomically(target.string(), versions[static_cast<std::size_t>(t)])) ++failures;
    });
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_NE(std::find(versions.begin(), versions.end(), slurp(target)), versions.end());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Gala.orvanta"});
}

// A folder where the saving user may not create files; as root that needs a different user.
TEST(WriteShowAtomically, UnwritableFolderFailsAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path shows = dir / "Shows";
  fs::create_directory(shows);
  put(shows / "Gala.orvanta", "original");
  ASSERT_EQ(::chmod(shows.c_str(), 0555), 0);
  // Lets the other user pass through the outer folder; otherwise the save could be refused there
  // and not at Shows.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  int answer[2];
  // After the fork the child has its own copy of memory, so its result has to come back through a
  // pipe.
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(answer[0]);
    // Root is not held back by the permission bits. The group goes first, since a process that has
    // given up root's user id may no longer change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto saved = write_show_atomically((shows / "Gala.orvanta").string(), "new");
    const std::string text = saved ? "saved" : saved.error();
    (void)!::write(answer[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[256];
  // Stops at end of file, which comes only once no write end is open; that is why the parent
  // closed its own first.
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(text, "Could not save show: Permission denied");
  EXPECT_EQ(names_in(shows), std::vector<std::string>{"Gala.orvanta"});
  EXPECT_EQ(slurp(shows / "Gala.orvanta"), "original");
  ::chmod(shows.c_str(), 0755);
}

// A fresh process: its first two saves use the counter values 0 and 1.
TEST(WriteShowAtomically, FirstTwoSavesOfAProcessUseCountersZeroAndOne) {
  TempDir dir;
  // Non-blocking, so the read loop below ends when the events are used up instead of waiting for
  // more.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Set before the fork so that no creation is missed. A rename into place is not reported as a
  // creation, so the target's own name stays out of the list.
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  const fs::path tool = fs::path(ORVANTA_BIN_DIR) / "documents_save_tool";
  const fs::path target = dir / "Gala.orvanta";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(tool.c_str(), tool.c_str(), target.c_str(), "2", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "save tool status " << status;

  std::vector<std::string> created;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if (event->len) created.emplace_back(event->name);
      // Events vary in size: len counts the name together with its zero padding, so the next one
      // starts after header plus len.
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  // The process id survives exec, so the value from fork is the one the tool puts in its temporary
  // names.
  const std::string writer = this_host_tag() + "." + std::to_string(child);
  std::vector<std::string> expected{".Gala.orvanta." + writer + ".0.tmp", ".Gala.orvanta." + writer + ".1.tmp"};
  EXPECT_EQ(created, expected);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Gala.orvanta"});
}

}  // namespace
}  // namespace orvanta::documents
