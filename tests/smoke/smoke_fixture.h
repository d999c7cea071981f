#pragma once
// What every smoke test starts from: a fresh home folder (kept when the test failed, for its logs),
// and the real Shell with its page loaded and reachable over DevTools.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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
    if (HasFailure()) return;
    // The Shell's service ends on its own once the Shell has gone, and may still be writing its last
    // file meanwhile: a folder that changed under the removal is removed again.
    std::error_code error;
    for (int attempt = 0; attempt < 40; ++attempt) {
      error.clear();
      std::filesystem::remove_all(home, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "Could not remove " << home << ": " << error.message();
  }
  std::filesystem::path home;

 private:
  std::string prefix_;
};

// Starts `shell` and connects `page` to its Editor once `loaded` holds there. The page is listed under
// its address as soon as its load starts, while the empty document before it is still the one shown,
// so `loaded` is asked only of the Editor's own document; and only once the live page has taken over
// the first frame the document carries, whose buttons and headings look like the live page's but
// answer nothing.
inline void open_shell_page(ShellProcess& shell, DevToolsClient& page,
                            const std::string& loaded = "document.readyState === 'complete'") {
  using namespace std::chrono_literals;
  ASSERT_TRUE(shell.start());
  if (!page.connect(shell.devtools_port, "orvanta://app/", 60s)) {
    const auto ended = shell.wait(std::chrono::milliseconds(0));
    FAIL() << "the Editor's page never came up; the Shell "
           << (ended ? (ended->exited ? "ended with status " : "was killed by signal ") + std::to_string(ended->code)
                     : std::string("still runs"))
           << "\n"
           << shell.stderr_text();
  }
  ASSERT_TRUE(page.wait_for("location.protocol === 'orvanta:' && document.querySelector('#root:not([data-first-frame]) > .app') !== null && (" +
                                loaded + ")",
                            30s))
      << shell.stderr_text();
}

// SIGTERM goes through the Shell's clean shutdown: it ends, with status 0.
inline void stop_shell(ShellProcess& shell) {
  using namespace std::chrono_literals;
  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

// Waits for the Shell's check_daemon to answer, that is for its service to be ready.
inline void wait_for_service(DevToolsClient& page) {
  using namespace std::chrono_literals;
  const Evaluation ready = page.evaluate("window.__ORVANTA__.invoke('check_daemon')", 40s);
  ASSERT_TRUE(ready.ok) << ready.value;
}

// Recalls the simulated switcher's boxes 1500 units to the side of where they stand, so that a move
// to the stage's layout has a way to go.
inline void put_mock_elsewhere(DevToolsClient& page) {
  const Evaluation moved = page.evaluate(R"JS(
    (async () => {
      const service = 'http://127.0.0.1:8090/api/v1';
      const state = await (await fetch(`${service}/state`)).json();
      const boxes = state.superSources[0].boxes.map((b) => ({ ...b, enabled: true, x: b.x > 0 ? b.x - 1500 : b.x + 1500 }));
      const answer = await fetch(`${service}/recalls`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ presetId: null, live: false, superSource: { boxes }, superSourceId: 0 }),
      });
      return answer.status;
    })())JS");
  ASSERT_TRUE(moved.ok) << moved.value;
  ASSERT_EQ(moved.value, 200) << moved.value;
}

// The messages of the Shell's log, in order.
inline std::vector<std::string> log_messages(const ShellProcess& shell) {
  std::vector<std::string> out;
  std::ifstream in(shell.data_dir() / "logs" / "orvanta.log");
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object()) out.push_back(record.value("message", ""));
  }
  return out;
}

// The pids named by "Started background service (pid N)." lines, in order.
inline std::vector<int> service_pids(const ShellProcess& shell) {
  const std::string prefix = "Started background service (pid ";
  std::vector<int> pids;
  for (const auto& m : log_messages(shell))
    if (m.rfind(prefix, 0) == 0) pids.push_back(std::stoi(m.substr(prefix.size())));
  return pids;
}

inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace orvanta::smoke
