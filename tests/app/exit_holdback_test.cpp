// The exit hold-back: the first exit request starts the shutdown, later ones are absorbed, and the
// repeated request with the same code passes only after the service record allows it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/startup.h"
#include "fake_host.h"
#include "service/daemon_state.h"

namespace orvanta::app {
namespace {

using namespace std::chrono_literals;

// Joins the fake host's exit requests to the real exit handler and records those let through. The
// counters are atomic because the repeated request comes from the shutdown thread.
struct HoldBack {
  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  AppHandle app{host};
  std::shared_ptr<service::DaemonState> state;
  host::AppEventHandlers handlers;
  std::atomic<int> passed{0};
  std::atomic<int> passed_code{-1};

  HoldBack() {
    auto client = service::ServiceClient::create(1s);
    state = std::make_shared<service::DaemonState>(std::filesystem::temp_directory_path(), *client);
    app.manage(state);
    handlers = make_app_event_handlers(app);
    host->exit_handler = [this](int code) {
      bool allowed = handlers.exit_requested(code);
      if (allowed) {
        // Stored before the count rises, so a test that has seen passed above 0 reads the code
        // that passed, such as 7, and not the initial -1.
        passed_code = code;
        ++passed;
      }
      return allowed;
    };
  }

  // Polls every 5 ms because the pass happens on another thread; false means the time ran out.
  bool wait_passed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (passed == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    return passed > 0;
  }
};

TEST(ExitHoldBack, FirstRequestIsHeldBackAndRepeatedWithTheSameCodeOnceTheServiceStopped) {
  HoldBack h;
  h.host->request_exit(7);
  ASSERT_TRUE(h.wait_passed(10s));
  EXPECT_TRUE(h.state->quitting);
  EXPECT_TRUE(h.state->exit_allowed);
  EXPECT_EQ(h.passed_code.load(), 7);
  // The original request and the shutdown thread's repeat.
  EXPECT_EQ(h.host->exit_requests(), (std::vector<int>{7, 7}));
}

TEST(ExitHoldBack, ShutdownWaitsForARunningRestartAndQuittingTwiceRunsItOnce) {
  HoldBack h;
  // An optional lets the guard outlive the block that takes the lock and be released by reset() at
  // a chosen moment.
  std::optional<MutexGuard<Unit>> restart;
  {
    auto guard = h.state->restart_lock.lock();
    ASSERT_TRUE(guard.ok());
    restart.emplace(std::move(*guard));
  }
  h.host->request_exit(0);
  h.host->request_exit(0);  // absorbed: quitting already set
  // Gives a shutdown that ignored the lock time to show itself before the flags are checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(h.state->quitting);
  EXPECT_FALSE(h.state->exit_allowed) << "the shutdown must wait for restart_lock";
  EXPECT_EQ(h.passed.load(), 0);
  restart.reset();
  ASSERT_TRUE(h.wait_passed(10s));
  // Leaves time for a second shutdown, if one had started, to let another request through.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(h.passed.load(), 1);
  // Two requests from the test plus one repeat from the single shutdown make 3; a shutdown for
  // each request would have made 4.
  EXPECT_EQ(h.host->exit_requests().size(), 3u);
}

TEST(ExitHoldBack, RequestsAfterTheExitWasAllowedPassAtOnce) {
  HoldBack h;
  // Set by hand to put the record in the state that a finished shutdown leaves behind.
  h.state->exit_allowed = true;
  EXPECT_TRUE(h.handlers.exit_requested(0));
  EXPECT_FALSE(h.state->quitting) << "no shutdown runs when the exit is already allowed";
}

}  // namespace
}  // namespace orvanta::app
