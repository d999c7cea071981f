// A save killed at any instant leaves the target either as it was or whole in its new form, and the
// next save of the show removes the temporary files the killed ones left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_text.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using orvanta::testing::slurp;

TEST(ShowSaveCrash, KilledSavesNeverLeaveAHalfWrittenTarget) {
  orvanta::testing::TempDir dir;
  const fs::path target = dir / "Gala.orvanta";
  const fs::path tool = fs::path(ORVANTA_BIN_DIR) / "documents_save_tool";
  constexpr std::size_t kSize = 256 * 1024;  // big enough that a kill often lands inside a write
  const std::string first = "A" + std::string(kSize, 'a') + "A";
  const std::string second = "B" + std::string(kSize, 'b') + "B";
  const std::string original = "the show as it was before";
  std::ofstream(target, std::ios::binary) << original;

  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> delay_us(0, 20'000);
  int replaced = 0;
  // A soak run (bench/crash_trials.sh) asks for more through ORVANTA_CRASH_TRIALS.
  const char* asked = std::getenv("ORVANTA_CRASH_TRIALS");
  const int rounds = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
  for (int round = 0; round < rounds; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(tool.c_str(), tool.c_str(), target.c_str(), "0", std::to_string(kSize).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (round + 1 < rounds || replaced > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    } else {
      // No random kill came after a finished save (a slow, loaded machine): let this one finish a save
      // first, so the saves are shown to work and the kill still lands in the middle of a later one.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (slurp(target) == original && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself, status " << status;

    const std::string now = slurp(target);
    ASSERT_TRUE(now == original || now == first || now == second)
        << "round " << round << ": target holds " << now.size() << " bytes of something else";
    if (now != original) ++replaced;
  }
  EXPECT_GT(replaced, 0) << "no save ever completed, so the kills proved nothing";

  // One more save, in a fresh process: afterwards only the show itself is in the folder.
  const pid_t last = ::fork();
  ASSERT_GE(last, 0);
  if (last == 0) {
    ::execl(tool.c_str(), tool.c_str(), target.c_str(), "1", std::to_string(kSize).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(last, &status, 0), last);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "save tool status " << status;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Gala.orvanta"});
  EXPECT_EQ(slurp(target), first);
}

}  // namespace
