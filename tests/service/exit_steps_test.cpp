// The exit hold-back as the application event callback drives it, with a real service process.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/startup.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

using std::chrono::seconds;

// Request 5 is held back and the shutdown begins; request 6 arrives meanwhile and is held back
// too. Once the service has stopped, the exit is requested again with 5, and this time it passes.
TEST(ExitSteps, TheFirstRequestIsHeldBackUntilTheServiceStopped) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  const host::AppEventHandlers handlers = app::make_app_event_handlers(h.app);
  std::promise<void> passed;
  // The handler also signals the test when an exit is allowed. A promise can be set only once, so
  // a second allowed exit would throw.
  h.host->exit_handler = [&](int code) {
    const bool allowed = handlers.exit_requested(code);
    if (allowed) passed.set_value();
    return allowed;
  };
  h.host->request_exit(5);
  h.host->request_exit(6);
  auto done = passed.get_future();
  ASSERT_EQ(done.wait_for(seconds(10)), std::future_status::ready) << h.log_text();
  EXPECT_EQ(h.host->exit_requests(), (std::vector<int>{5, 6, 5})) << "the repeat carries the first code";
  EXPECT_TRUE(h.state->quitting);
  EXPECT_TRUE(h.state->exit_allowed);
  EXPECT_EQ(h.exited_generation(), 1u);
  EXPECT_TRUE(h.has_log("INFO", "Orvanta's background service stopped (exit code 0)."));
  EXPECT_TRUE(h.emitted("daemon-error").empty()) << "an end while quitting is no failure";
  bool host_line = false;
  for (auto& r : h.logs()) host_line = host_line || (r.source == "host" && r.message == "Orvanta stopping.");
  EXPECT_TRUE(host_line);
  // Quitting is final: no new service may be launched after it.
  EXPECT_FALSE(start_daemon(h.app, false));
}

TEST(ExitSteps, FinalExitKillsAServiceTheShutdownNeverStopped) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nignore_shutdown=1\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  final_exit_step(h.app);
  EXPECT_TRUE(h.state->quitting);
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 1; }));
  EXPECT_TRUE(h.has_log("INFO", "Orvanta's background service was stopped by signal 9."));
}

TEST(ExitSteps, FinalExitLeavesAHandleItCannotTakeAtOnce) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  {
    auto held = h.state->child.lock();
    // The step runs on another thread, so it meets a lock held by someone else. The join returns
    // only if the step gives up instead of waiting for this thread.
    std::thread([&] { final_exit_step(h.app); }).join();
  }
  EXPECT_TRUE(h.has_log("ERROR",
                        "Could not access background service during exit: try_lock failed because the operation would block"));
  EXPECT_NE(h.service_pid(), 0) << "the handle stays where it was";
}

TEST(ExitSteps, FinalExitAfterTheShutdownTouchesNothing) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  // Marks the orderly shutdown as finished. The service is left running on purpose, so a surviving
  // handle proves that the final step did nothing.
  h.state->exit_allowed = true;
  final_exit_step(h.app);
  EXPECT_NE(h.service_pid(), 0);
}

}  // namespace
}  // namespace orvanta::service::test
