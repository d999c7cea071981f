// The supervisor thread against real processes: start-up watch, recovery, exhaustion, manual restarts.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include "service/manual_restart.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

using Kind = DaemonStatus::Kind;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Waits until the service is ready before supervising and killing it, so the death counts as that
// of a running service and not as a failed start. Recovery then has to produce a new process, the
// Running status and one restart event.
TEST(Supervision, RecoversTheRealServiceAfterSigkill) {
  ServiceHarness h(Stand::Real);
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app)) << h.log_text();
  ASSERT_TRUE(supervise_daemon(h.app));
  const int first = h.service_pid();
  // Guards the call below: `kill` with pid 0 would signal the test's own process group, and with
  // -1 nearly every process the user may signal.
  ASSERT_GT(first, 0);
  ASSERT_EQ(::kill(first, SIGKILL), 0);

  const std::string ended = "Orvanta's background service was stopped by signal 9.";
  ASSERT_TRUE(ServiceHarness::eventually([&] { return !h.emitted("daemon-error").empty(); }));
  EXPECT_EQ(h.emitted("daemon-error").front(), ended);
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-restarted").size() == 1; }, seconds(20)))
      << h.log_text();
  EXPECT_EQ(h.emitted("daemon-restarted").front(), "null");
  EXPECT_TRUE(h.status().is(Kind::Running));
  // The first launch is generation 1 and the recovered one generation 2.
  EXPECT_EQ(h.state->generation, 2u);
  EXPECT_NE(h.service_pid(), first);
  EXPECT_TRUE(h.has_log("ERROR", ended));
  EXPECT_TRUE(h.has_log("WARN", "Automatic recovery attempt 1 in 0 seconds.")) << h.log_text();
  EXPECT_TRUE(h.has_log("INFO", "Restart requested; reconnecting ATEM: false.")) << "the mock needs no reconnection";
  EXPECT_EQ(h.emitted("daemon-error").size(), 1u) << "a successful attempt reports no failure";
}

// Every process the script describes is ready at once and dies after 150 ms, so no attempt lasts.
// One launch and three attempts make four launches, after which recovery must stay quiet until the
// user asks.
TEST(Supervision, ThreeQuickFailuresExhaustRecoveryAndAManualRestartStartsAfresh) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nexit_after_ms=150\nexit_code=1\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(supervise_daemon(h.app));

  const std::string exhausted = "Automatic daemon recovery failed. Restart the daemon manually.";
  // Counts one text, because the same event also reports the ordinary exits in between.
  auto exhaustion_reports = [&] {
    auto errors = h.emitted("daemon-error");
    return std::count(errors.begin(), errors.end(), exhausted);
  };
  ASSERT_TRUE(ServiceHarness::eventually([&] { return exhaustion_reports() == 1; }, seconds(20))) << h.log_text();
  EXPECT_TRUE(h.has_log("ERROR", "Automatic recovery exhausted; restart the daemon manually."));
  for (const char* line : {"Automatic recovery attempt 1 in 0 seconds.", "Automatic recovery attempt 2 in 0 seconds.",
                           "Automatic recovery attempt 3 in 0 seconds."})
    EXPECT_EQ(h.count_logs("WARN", line), 1) << line << "\n"
                                             << h.log_text();
  // Leaves time for a wrong fourth attempt to appear; without the pause the count below could pass
  // too early.
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(h.launches().size(), 4u) << "the first launch and three attempts, no fourth";
  EXPECT_EQ(h.count_logs("WARN", "Automatic recovery attempt 4 in 0 seconds."), 0);
  EXPECT_TRUE(h.status().is(Kind::Stopped));

  // The user takes over: the history is forgotten, so when the manually restarted process fails
  // too, automatic recovery starts again instead of staying exhausted.
  request_manual_restart(h.app);
  // Launch 5 is the manual restart and launch 6 the first automatic attempt after it dies. If the
  // old failures still counted, the number would stop at 5. It is a lower bound because the cycle
  // goes on while the test polls.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.launches().size() >= 6; }, seconds(10))) << h.log_text();
  EXPECT_GE(h.count_logs("WARN", "Automatic recovery attempt 1 in 0 seconds."), 2);
}

// The 2000 ms delay leaves room to ask for a restart while the attempt is still waiting. Lines
// starting with `1:` apply to the first launch, so the second process stays up.
TEST(Supervision, AManualRestartDuringAPendingAttemptCancelsIt) {
  Timings t = quick_timings();
  t.recovery_delays[0] = milliseconds(2000);
  ServiceHarness h(Stand::Fake, t);
  h.script("ready_after_ms=0\n1:exit_after_ms=100\n1:exit_code=5\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(supervise_daemon(h.app));
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("WARN", "Automatic recovery attempt 1 in 2 seconds."); }))
      << h.log_text();
  request_manual_restart(h.app);
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-restarted").size() == 1; }));
  EXPECT_EQ(h.launches().size(), 2u);
  // Outlasts the 2000 ms delay: an attempt that had not been cancelled would show up as a third
  // launch.
  std::this_thread::sleep_for(milliseconds(2500));
  EXPECT_EQ(h.launches().size(), 2u) << "the abandoned attempt never ran";
  EXPECT_TRUE(h.status().is(Kind::Running));
  // No dialog means the manual restart was accepted and not refused as already under way.
  EXPECT_TRUE(h.host->dialogs_.messages().empty());
}

// Only the second launch is told to become ready. The first runs into the 700 ms limit, is
// stopped, and recovery replaces it.
TEST(Supervision, AServiceThatNeverBecomesReadyIsStoppedAndRecovered) {
  Timings t = quick_timings();
  t.readiness_wait = milliseconds(700);
  ServiceHarness h(Stand::Fake, t);
  h.script("2:ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(supervise_daemon(h.app));
  const std::string late = "Orvanta's background service did not start in time.";
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-restarted").size() == 1; }, seconds(15)))
      << h.log_text();
  EXPECT_TRUE(h.has_log("ERROR", late));
  EXPECT_TRUE(h.has_log("WARN", "Automatic recovery attempt 1 in 0 seconds."));
  // This warning would mean that the process had to be killed, so its absence shows that it ended
  // when asked.
  EXPECT_FALSE(h.has_log("WARN", "Graceful shutdown timed out (write error: None); terminating daemon."))
      << "the unresponsive process still obeyed the stop request";
  EXPECT_EQ(h.launches().size(), 2u);
  EXPECT_TRUE(h.status().is(Kind::Running));
  EXPECT_GE(h.exited_generation(), 1u);
}

// Both rows let the 500 ms readiness limit pass with a process that is not ready, and expect no
// error, no stop and an unchanged Starting status.
TEST(Supervision, AStartUpWatchIsNotCutOffDuringARestartOrAfterQuitting) {
  struct Case {
    const char* name;
    std::function<void(ServiceHarness&)> before_launch, after_launch;
  };
  const Case cases[] = {
      {"a restart is in progress", [](ServiceHarness& h) { h.state->restarting = true; }, [](ServiceHarness&) {}},
      {"quitting began", [](ServiceHarness&) {},
       [](ServiceHarness& h) {
         // Well inside the 500 ms limit, so quitting begins while the start-up watch is still
         // waiting.
         std::this_thread::sleep_for(milliseconds(100));
         h.state->begin_quitting();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Timings t = quick_timings();
    t.readiness_wait = milliseconds(500);
    ServiceHarness h(Stand::Fake, t);
    h.script("max_life_ms=10000\n");  // never ready
    c.before_launch(h);
    ASSERT_TRUE(start_daemon(h.app, false));
    ASSERT_TRUE(supervise_daemon(h.app));
    c.after_launch(h);
    // Three times the readiness limit, so a watch that did cut the process off would have done it
    // by now.
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(h.has_log("ERROR", "Orvanta's background service did not start in time.")) << h.log_text();
    EXPECT_TRUE(h.status().is(Kind::Starting));
    EXPECT_EQ(h.exited_generation(), 0u) << "the process was left alone";
    h.state->restarting = false;
  }
}

// Expects five errors in order: the exit of the first process, one for each of three failed
// launches, and the exhaustion notice.
TEST(Supervision, FailedAttemptsAreReportedEachAndThenExhaustRecovery) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nexit_after_ms=300\nexit_code=1\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  // The running process is loaded already; every attempt from now on fails to launch.
  std::filesystem::remove(h.shell_dir / kServiceExecutable);
  ASSERT_TRUE(supervise_daemon(h.app));

  const std::string exhausted = "Automatic daemon recovery failed. Restart the daemon manually.";
  // Waits for the notice to be the last event, so the list read afterwards is complete.
  ASSERT_TRUE(ServiceHarness::eventually([&] {
    auto errors = h.emitted("daemon-error");
    return !errors.empty() && errors.back() == exhausted;
  },
                                         seconds(20)))
      << h.log_text();
  const auto errors = h.emitted("daemon-error");
  ASSERT_EQ(errors.size(), 5u) << h.log_text();
  EXPECT_EQ(errors[0], "Orvanta's background service stopped (exit code 1).");
  const std::string prefix = "Automatic daemon recovery failed: ";
  // Entry 0 is the exit, so attempt numbers match the indexes 1 to 3.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const std::string& reported = errors[attempt];
    ASSERT_EQ(reported.rfind(prefix, 0), 0u) << reported;
    const std::string why = reported.substr(prefix.size());
    EXPECT_NE(why.find("orvanta-daemon"), std::string::npos) << why;
    // The reasons are identical, so looking up any one of them finds the log lines of all three
    // attempts.
    EXPECT_EQ(h.count_logs("ERROR", "Automatic recovery failed: " + why), 3) << "the same launch failure each time";
  }
  for (const char* line : {"Automatic recovery attempt 1 in 0 seconds.", "Automatic recovery attempt 2 in 0 seconds.",
                           "Automatic recovery attempt 3 in 0 seconds."})
    EXPECT_EQ(h.count_logs("WARN", line), 1) << line;
  EXPECT_TRUE(h.has_log("ERROR", "Automatic recovery exhausted; restart the daemon manually."));
  EXPECT_TRUE(h.status().is(Kind::Stopped));
  EXPECT_EQ(h.status().message, errors[3].substr(prefix.size())) << "the launch failure is the status's message";
  EXPECT_TRUE(h.emitted("daemon-restarted").empty()) << "no attempt ended Running";
  // Launches that fail do not advance the generation; it still names the first process.
  EXPECT_EQ(h.state->generation, 1u);
}

// Quitting starts inside the 1000 ms delay. The 1500 ms pause goes past it, and the launch count
// must still be 1.
TEST(Supervision, QuittingEndsAPendingAttempt) {
  Timings t = quick_timings();
  t.recovery_delays[0] = milliseconds(1000);
  ServiceHarness h(Stand::Fake, t);
  h.script("ready_after_ms=0\nexit_after_ms=100\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(supervise_daemon(h.app));
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("WARN", "Automatic recovery attempt 1 in 1 seconds."); }));
  h.state->begin_quitting();
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(h.launches().size(), 1u);
}

}  // namespace
}  // namespace orvanta::service::test
