// The Shell's sweep of leftover temporary files of a show: which names are a show's temporary files,
// and, on real files, that a save removes those of dead writers of the same show and nothing else.
#include "documents/show_temp_sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "documents/show_file.h"
#include "file_text.h"
#include "host/process.h"
#include "temp_dir.h"

namespace orvanta::documents {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;
using orvanta::testing::TempDir;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended and been reaped.
long dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(TempHostTag, KeepsLettersDigitsAndDashesOnly) {
  EXPECT_EQ(temp_host_tag("studio-mac"), "studio-mac");
  EXPECT_EQ(temp_host_tag("studio.local"), "studio-local");
  EXPECT_EQ(temp_host_tag("caf\xc3\xa9 1"), "caf---1");
  EXPECT_EQ(temp_host_tag(""), "host");
  EXPECT_EQ(this_host_tag().find('.'), std::string::npos);
  EXPECT_FALSE(this_host_tag().empty());
}

TEST(ShowTempWriter, ReadsThePidOfTheShowsOwnTemporaryNamesFromThisHostOnly) {
  struct Case {
    std::string file;
    std::string show;
    std::optional<long> pid;
  };
  const Case cases[] = {
      {".Gala.orvanta.h.4242.0.tmp", "Gala.orvanta", 4242},
      {".Gala.orvanta.h.1.17.tmp", "Gala.orvanta", 1},
      {".Gala.orvanta.other-mac.4242.0.tmp", "Gala.orvanta", std::nullopt},  // another machine's
      {".Gala.orvanta.4242.0.tmp", "Gala.orvanta", std::nullopt},            // no host: not known to be ours
      {".Gala.orvanta.h.4242.0.tmp", "Gala", std::nullopt},                  // another show's
      {".Gala.h.4242.0.tmp", "Gala.orvanta", std::nullopt},
      {".a.5.h.123.4.tmp", "a", std::nullopt},  // show "a.5"'s, not "a"'s
      {".a.5.h.123.4.tmp", "a.5", 123},
      {".Gala.orvanta.h.4242.tmp", "Gala.orvanta", std::nullopt},  // no sequence
      {".Gala.orvanta.h.x.0.tmp", "Gala.orvanta", std::nullopt},
      {".Gala.orvanta.h.4242.0.tmp~", "Gala.orvanta", std::nullopt},
      {"Gala.orvanta.h.4242.0.tmp", "Gala.orvanta", std::nullopt},  // not hidden
      {"Gala.orvanta", "Gala.orvanta", std::nullopt},
      {".presets.json.tmp-4242-0", "presets.json", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show_temp_writer(c.file, c.show, "h"), c.pid) << c.file << " of " << c.show;
}

TEST(ProcessExists, TellsRunningFromEnded) {
  EXPECT_TRUE(host::process_exists(::getpid()));
  EXPECT_TRUE(host::process_exists(1)) << "init runs, though we may not signal it";
  EXPECT_FALSE(host::process_exists(dead_pid()));
  EXPECT_FALSE(host::process_exists(0));
}

TEST(ShowTempSweep, ASaveRemovesOnlyLeftoversOfDeadWritersOfThatShow) {
  TempDir dir;
  const fs::path shows = dir.path();
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(::getppid());  // the test runner: a save of its own may be under way
  const std::string here = "." + this_host_tag() + ".";
  const std::vector<std::string> leftovers{".Gala.orvanta" + here + dead + ".0.tmp", ".Gala.orvanta" + here + dead + ".7.tmp"};
  const std::vector<std::string> kept{
      ".Gala.orvanta" + here + alive + ".0.tmp",                             // its writer still runs
      ".Other.orvanta" + here + dead + ".0.tmp",                             // another show
      ".Gala.orvanta" + here + dead + ".0.tmp.bak",                          // not a temporary file name
      ".Gala.orvanta.elsewhere-" + this_host_tag() + "." + dead + ".0.tmp",  // another machine's save
      "Gala.orvanta.notes",
  };
  for (const auto& name : leftovers) std::ofstream(shows / name) << "a copy of the show";
  for (const auto& name : kept) std::ofstream(shows / name) << "someone else's";
  fs::create_directory(shows / (".Gala.orvanta" + here + dead + ".1.tmp"));  // a folder of that name stays
  fs::create_symlink(shows / "Gala.orvanta.notes", shows / (".Gala.orvanta" + here + dead + ".2.tmp"));

  ASSERT_TRUE(write_show_atomically((shows / "Gala.orvanta").string(), "the new show"));

  std::vector<std::string> expected = kept;
  expected.push_back("Gala.orvanta");
  expected.push_back(".Gala.orvanta" + here + dead + ".1.tmp");
  expected.push_back(".Gala.orvanta" + here + dead + ".2.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(shows), expected);
  EXPECT_EQ(slurp(shows / "Gala.orvanta"), "the new show");
  EXPECT_EQ(slurp(shows / "Gala.orvanta.notes"), "someone else's");
}

TEST(ShowTempSweep, ReportsHowManyItRemoved) {
  TempDir dir;
  const std::string dead = std::to_string(dead_pid());
  std::ofstream(dir.path() / (".Gala.orvanta.h." + dead + ".0.tmp")) << "x";
  std::ofstream(dir.path() / (".Gala.orvanta.h." + std::to_string(::getpid()) + ".3.tmp")) << "mine, still writing";
  EXPECT_EQ(sweep_stale_show_temps(dir.path(), "Gala.orvanta", "h", ::getpid(), host::process_exists), 1u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{".Gala.orvanta.h." + std::to_string(::getpid()) + ".3.tmp"});
}

}  // namespace
}  // namespace orvanta::documents
