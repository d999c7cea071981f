// Two real processes logging into one folder at once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "log_test_files.h"
#include "logging/log_files.h"
#include "temp_dir.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that each writer
// gets the test's own environment.
extern char** environ;

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;
using namespace orvanta::logging::test;

// The argv pointers point into args, so args must be complete before they are taken and must
// outlive the spawn call. posix_spawn returns an error number instead of setting errno; a failed
// start becomes -1.
pid_t spawn_writer(const fs::path& logs, const std::string& name, long count, long long start_at) {
  const std::string program = std::string(ORVANTA_BIN_DIR) + "/logging_writer";
  std::vector<std::string> args = {program, logs.string(), name, std::to_string(count), std::to_string(start_at)};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Blocks until the child ends. A death by signal is reported as 128 plus its number, so signal 9
// gives 137 and cannot pass for a clean exit 0.
int wait_exit_code(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TwoProcesses, LogIntoOneFolderWithoutInterleavedLostOrDoubleRotatedLines) {
  orvanta::testing::TempDir dir;
  const fs::path logs = dir / "logs";
  constexpr long kEach = 2500;  // two writers × 2500 records of ~380 bytes: a rotation, well under 4 MiB
  // Wall-clock time, because its epoch means the same in both processes. Each writer is given the
  // same moment, 300 ms ahead.
  const long long start_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 (std::chrono::system_clock::now() + std::chrono::milliseconds(300)).time_since_epoch())
                                 .count();
  const pid_t a = spawn_writer(logs, "alpha", kEach, start_at);
  const pid_t b = spawn_writer(logs, "beta", kEach, start_at);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(wait_exit_code(a), 0);
  EXPECT_EQ(wait_exit_code(b), 0);

  std::map<std::string, std::vector<long>> seen;
  std::size_t longest = 0;
  // Oldest file first, so each writer's records must come out in the order written.
  for (auto name = kLogFileNames.rbegin(); name != kLogFileNames.rend(); ++name) {
    if (!fs::exists(logs / *name)) continue;
    EXPECT_LE(fs::file_size(logs / *name), kFileLimit) << *name;
    EXPECT_EQ(read_text(logs / *name).back(), '\n') << *name;
    for (const auto& line : read_lines(logs / *name)) {
      longest = std::max(longest, line.size() + 1);
      // Exceptions are off, so a line that is not JSON gives a discarded value, which fails
      // is_object() and is reported with its file.
      const auto record = nlohmann::json::parse(line, nullptr, false);
      ASSERT_TRUE(record.is_object()) << "torn line in " << *name << ": " << line.substr(0, 80);
      ASSERT_EQ(record.size(), 4u);
      std::istringstream message(record.at("message").get<std::string>());
      std::string writer, padding;
      long index = -1;
      message >> writer >> index >> padding;
      // The padding is 300 copies of the writer's first letter, 'a' for alpha, so bytes mixed in
      // from the other writer show up here.
      ASSERT_EQ(padding, std::string(300, writer[0])) << line.substr(0, 80);
      seen[writer].push_back(index);
    }
  }
  for (const char* writer : {"alpha", "beta"}) {
    const auto& indices = seen[writer];
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kEach)) << writer << " lost or doubled records";
    // With the count already exact, index i at position i rules out gaps, repeats and reordering.
    for (long i = 0; i < kEach; ++i) ASSERT_EQ(indices[i], i) << writer;
  }
  // A file rotated out was full: rotating twice for one overflow would leave a nearly empty one.
  EXPECT_TRUE(fs::exists(logs / "orvanta.1.log"));
  // The newest file, index 0, may have any size. For the others, with a limit of 1000 and a
  // longest line of 380, more than 620 bytes are required.
  for (std::size_t i = 1; i < kLogFileNames.size(); ++i) {
    const fs::path older = logs / kLogFileNames[i];
    if (fs::exists(older)) {
      EXPECT_GT(fs::file_size(older) + longest, kFileLimit) << kLogFileNames[i];
    }
  }
}

}  // namespace
}  // namespace orvanta::logging
