#pragma once
// What every smoke test starts from: a fresh home folder (kept when the test failed, for its logs),
// and the real Shell with its page loaded and reachable over DevTools.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "devtools_client.h"
#include "shell_process.h"

namespace orvanta::smoke {

class SmokeHome : public ::testing::Test {
 protected:
  explicit SmokeHome(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    home = make_temp_dir(prefix_);
    ASSERT_FALSE(home.empty());
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(home);
  }
  std::filesystem::path home;

 private:
  std::string prefix_;
};

// Starts `shell` and connects `page` to its Editor once `loaded` holds there.
inline void open_shell_page(ShellProcess& shell, DevToolsClient& page,
                            const std::string& loaded = "document.readyState === 'complete'") {
  using namespace std::chrono_literals;
  ASSERT_TRUE(shell.start());
  ASSERT_TRUE(page.connect(shell.devtools_port, "orvanta://app/", 60s)) << shell.stderr_text();
  ASSERT_TRUE(page.wait_for(loaded, 30s)) << shell.stderr_text();
}

}  // namespace orvanta::smoke
