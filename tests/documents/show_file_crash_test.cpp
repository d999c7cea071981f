// A save killed at any instant leaves the target either as it was or whole in its new form.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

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
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(tool.c_str(), tool.c_str(), target.c_str(), "0", std::to_string(kSize).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (round + 1 < kRounds || replaced > 0) {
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
}

}  // namespace
