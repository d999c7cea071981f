// Stopping and restarting real processes, with the switcher reconnected where one was connected.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "service/connection_status.h"
#include "service/manual_restart.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

using Kind = DaemonStatus::Kind;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The text must end with a line break, because a test appends further script lines to it. The host
// given here is the one the reconnection is expected to ask for.
const char* kConnectedSwitcher =
    "serve_http=1\nready_after_ms=0\nmode=connected\nconnection=connected\n"
    "host=10.1.2.3\nproduct=ATEM Mini\n";

// Returns once the service is ready, so a test's next step meets a running process. The ASSERT
// macros need a void function, and a failure in one leaves only this helper, not the calling test.
void start_running(ServiceHarness& h) {
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app)) << h.log_text();
}

TEST(StopForRestart, KillsAProcessThatIgnoresTheStopRequest) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nignore_shutdown=1\n");
  start_running(h);
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::restarting()));
  ASSERT_TRUE(stop_daemon_for_restart(*h.state, h.app.timings()));
  // Generations count launches from 1, so this says the recorded end is that of the first process.
  EXPECT_EQ(h.exited_generation(), 1u);
  EXPECT_TRUE(h.has_log("WARN", "Graceful shutdown timed out (write error: None); terminating daemon."));
  EXPECT_TRUE(h.has_log("INFO", "Orvanta's background service was stopped by signal 9."));
  EXPECT_EQ(h.service_pid(), 0) << "the handle was taken out";
}

TEST(StopForRestart, AFailedStopRequestIsNamedInTheWarning) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nclose_stdin=1\n");
  start_running(h);
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::restarting()));
  ASSERT_TRUE(stop_daemon_for_restart(*h.state, h.app.timings()));
  EXPECT_TRUE(h.has_log("WARN",
                        "Graceful shutdown timed out (write error: Some(Broken pipe (os error 32))); "
                        "terminating daemon."))
      << h.log_text();
  EXPECT_EQ(h.exited_generation(), 1u);
}

// Counterpart of the two tests above: exit code 0 instead of a signal, and no warning about a
// timeout.
TEST(StopForRestart, AnObedientProcessEndsOnTheStopRequest) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  start_running(h);
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::restarting()));
  ASSERT_TRUE(stop_daemon_for_restart(*h.state, h.app.timings()));
  EXPECT_EQ(h.exited_generation(), 1u);
  EXPECT_TRUE(h.has_log("INFO", "Orvanta's background service stopped (exit code 0)."));
  EXPECT_FALSE(h.has_log("WARN", "Graceful shutdown timed out (write error: None); terminating daemon."));
}

TEST(StopForRestart, AnEndedProcessIsNeitherWrittenToNorKilled) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nexit_after_ms=50\n");
  start_running(h);
  // Waits until the end is recorded, as otherwise the stop could meet a process that is still
  // alive and this would test the ordinary path.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(stop_daemon_for_restart(*h.state, h.app.timings()));
  // Finishing in less than the graceful time proves that the stop did not wait for a process
  // already gone.
  EXPECT_LT(std::chrono::steady_clock::now() - start, h.app.timings().graceful_stop);
  EXPECT_FALSE(h.has_log("WARN", "Graceful shutdown timed out (write error: None); terminating daemon."));
  EXPECT_TRUE(stop_daemon_for_restart(*h.state, h.app.timings())) << "no handle left: nothing to do";
}

// Follows a whole successful restart: the connected host is read from the old process, a new one
// is launched without it, and the host is then sent as a connection request.
TEST(Restart, ReconnectsTheSwitcherTheOldProcessWasConnectedTo) {
  ServiceHarness h;
  h.script(kConnectedSwitcher);
  start_running(h);
  ASSERT_TRUE(restart_daemon(h.app)) << h.log_text();
  ASSERT_EQ(h.launches().size(), 2u);
  // Null is what the JSON lookup gives when a launch record has no host value, while the empty
  // string is a host explicitly passed as empty. The first start and the restart differ in just
  // this.
  EXPECT_TRUE(h.launches()[0]["host"].is_null());
  EXPECT_EQ(h.launches()[1]["host"], "") << "the new process starts without a switcher";
  // Comparing the whole list also rules out a second connection request.
  EXPECT_EQ(h.connections(), std::vector<std::string>{R"({"host":"10.1.2.3"})"});
  EXPECT_TRUE(h.has_log("INFO", "Restart requested; reconnecting ATEM: true."));
  // The event's payload is null on success and the error text on failure; emitted() turns the null
  // into this word.
  EXPECT_EQ(h.emitted("daemon-restarted"), std::vector<std::string>{"null"});
  EXPECT_TRUE(h.status().is(Kind::Running));
  EXPECT_FALSE(h.state->restarting);
  EXPECT_FALSE(h.state->reconnecting);
  // Declared after the harness, so the lock is released before the harness's destructor shuts the
  // service down.
  auto atem = h.state->atem.lock();
  ASSERT_TRUE(atem);
  ASSERT_TRUE((*atem)->last_status);
  EXPECT_EQ((*atem)->last_status->connected_host, "10.1.2.3") << "the host came back after the reconnection";
  EXPECT_TRUE((*atem)->reachable);
}

// The real service reads no script, so the launches are judged by the generation: 2 launched, 1
// ended. It reports mode "mock", not "connected", hence no host to bring back.
TEST(Restart, TheRealServiceInMockModeReconnectsNothing) {
  ServiceHarness h(Stand::Real);
  start_running(h);
  ASSERT_TRUE(restart_daemon(h.app)) << h.log_text();
  EXPECT_TRUE(h.has_log("INFO", "Restart requested; reconnecting ATEM: false."));
  EXPECT_EQ(h.emitted("daemon-restarted"), std::vector<std::string>{"null"});
  EXPECT_TRUE(h.status().is(Kind::Running));
  EXPECT_EQ(h.state->generation, 2u);
  EXPECT_EQ(h.exited_generation(), 1u);
  auto atem = h.state->atem.lock();
  ASSERT_TRUE((*atem)->last_status);
  EXPECT_EQ((*atem)->last_status->mode, "mock");
}

// A restart can fail while the service runs: the new process is ready and stays up, and only the
// connection request is refused. The same text must reach the caller, the event and the log.
TEST(Restart, AFailedReconnectionLeavesTheServiceRunningAndSaysWhy) {
  ServiceHarness h;
  h.script(std::string(kConnectedSwitcher) + "connection_code=503\n");
  start_running(h);
  Status restarted = restart_daemon(h.app);
  const std::string why = "The daemon restarted, but the ATEM did not reconnect: HTTP 503 Service Unavailable";
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error(), why);
  EXPECT_TRUE(h.status().is(Kind::Running));
  EXPECT_EQ(h.emitted("daemon-restarted"), std::vector<std::string>{why});
  EXPECT_TRUE(h.has_log("ERROR", "Restart failed: " + why));
}

TEST(Restart, ANewProcessThatNeverBecomesReadyIsStopped) {
  Timings t = quick_timings();
  // Cut from 5 s so that the failing wait is short. The limit holds for the first start too, which
  // passes because that process is ready at 0 ms.
  t.readiness_wait = milliseconds(500);
  ServiceHarness h(Stand::Fake, t);
  // The prefix "1:" ties a line to the first launch, so the second process gets no readiness line
  // and never becomes ready.
  h.script("serve_http=1\n1:ready_after_ms=0\n");
  start_running(h);
  Status restarted = restart_daemon(h.app);
  const std::string late = "Orvanta's background service did not start in time. Restart Orvanta.";
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error(), late);
  EXPECT_EQ(h.status(), DaemonStatus::stopped(late));
  EXPECT_EQ(h.exited_generation(), 2u) << "the new process was stopped";
  EXPECT_TRUE(h.emitted("daemon-restarted").empty());
  EXPECT_TRUE(h.emitted("daemon-error").empty()) << "its end was expected";
}

// Here the process ends by itself within the readiness wait, so the error is its exit message and
// not the one about time. Its end also raises "daemon-error", which the stop in the test above
// does not.
TEST(Restart, ANewProcessThatEndsDuringStartUpLeavesItsExitMessage) {
  ServiceHarness h;
  h.script("serve_http=1\n1:ready_after_ms=0\n2:exit_after_ms=100\n2:exit_code=4\n");
  start_running(h);
  Status restarted = restart_daemon(h.app);
  const std::string ended = "Orvanta's background service stopped (exit code 4).";
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error(), ended);
  EXPECT_EQ(h.status(), DaemonStatus::stopped(ended));
  // The end is recorded and reported just after the status changed, which is what ended the wait.
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 2u; }));
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-error") == std::vector<std::string>{ended}; }))
      << "the new process's end was unexpected";
  EXPECT_TRUE(h.emitted("daemon-restarted").empty());
  EXPECT_TRUE(h.has_log("ERROR", "Restart failed: " + ended));
}

// A refusal must come before anything is touched, so each case compares generation, status and
// recorded ends around the call.
TEST(Restart, RefusesWhatCannotBeRestarted) {
  struct Case {
    const char* name;
    std::function<void(ServiceHarness&)> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"starting", [](ServiceHarness& h) { ASSERT_TRUE(start_daemon(h.app, false)); },
       "The daemon is already starting or restarting."},
      {"restarting", [](ServiceHarness& h) { ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::restarting())); },
       "The daemon is already starting or restarting."},
      {"development server",
       [](ServiceHarness& h) { ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::development_server())); },
       "The development daemon is managed separately and cannot be restarted here."},
      {"running, status unreadable and never observed",
       [](ServiceHarness& h) {
         h.script("ready_after_ms=0\n");  // answers no HTTP at all
         start_running(h);
       },
       "Cannot restart: the current ATEM connection is unknown."},
      {"connected switcher without an address",
       [](ServiceHarness& h) {
         // The status is readable and says connected, but no host line is given. Restarting would
         // lose the connection with no address to restore it from.
         h.script("serve_http=1\nready_after_ms=0\nmode=connected\nconnection=connected\n");
         start_running(h);
       },
       "Cannot restart: the connected ATEM address is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHarness h;
    c.arrange(h);
    // Taken after the arrangement, since some cases launch a process and others do not: the
    // generation is 1 for "starting" and 0 for "development server".
    const std::uint64_t generation = h.state->generation;
    const DaemonStatus before = h.status();
    Status restarted = restart_daemon(h.app);
    ASSERT_FALSE(restarted);
    EXPECT_EQ(restarted.error(), c.message);
    EXPECT_EQ(h.state->generation, generation) << "nothing was launched";
    EXPECT_EQ(h.status(), before) << "nothing was stopped";
    EXPECT_EQ(h.exited_generation(), 0u);
  }
}

// An unknown connection blocks a restart only while a service runs. A stopped one with nothing
// observed has no connection to lose, so it restarts and sends no connection request.
TEST(Restart, AStoppedServiceWithNothingObservedRestartsWithoutReconnecting) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nserve_http=1\n");
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("earlier failure")));
  ASSERT_TRUE(restart_daemon(h.app)) << h.log_text();
  EXPECT_TRUE(h.has_log("INFO", "Restart requested; reconnecting ATEM: false."));
  EXPECT_TRUE(h.connections().empty());
  EXPECT_TRUE(h.status().is(Kind::Running));
}

TEST(Restart, ASecondRestartWhileOneRunsFailsAtOnce) {
  ServiceHarness h;
  // The 800 ms of the second launch keep the first restart busy long enough for the second call to
  // overlap it.
  h.script("ready_after_ms=0\n2:ready_after_ms=800\nserve_http=1\n");
  start_running(h);
  // The future's destructor waits for the thread, and the future is declared after the harness, so
  // a failed ASSERT cannot leave the thread using a destroyed harness.
  auto first = std::async(std::launch::async, [&] { return restart_daemon(h.app); });
  // Without this wait the call below could be the one that takes the restart lock, and the roles
  // would be swapped.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.state->restarting.load(); }));
  Status second = restart_daemon(h.app);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Cannot restart the daemon: try_lock failed because the operation would block");
  Status outcome = first.get();
  EXPECT_TRUE(outcome) << outcome.error();
  // One launch from the start and one from the first restart; the refused call adds none.
  EXPECT_EQ(h.launches().size(), 2u);
  EXPECT_TRUE(h.status().is(Kind::Running));
}

TEST(Restart, TheMenuRestartShowsAFailureInADialog) {
  ServiceHarness h;
  // The development server is refused without any process, which makes it the cheapest failure to
  // show.
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::development_server()));
  request_manual_restart(h.app);
  // The dialog is polled for because the request may return before the restart has failed.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return !h.host->dialogs_.messages().empty(); }));
  const auto message = h.host->dialogs_.messages().front();
  EXPECT_EQ(message.title, "Orvanta");
  EXPECT_EQ(message.text, "The development daemon is managed separately and cannot be restarted here.");
  EXPECT_EQ(message.level, host::MessageLevel::Error);
  // The request is counted even though the restart was refused.
  EXPECT_EQ(h.state->manual_restarts, 1u);
}

// The stop waits 600 ms for a graceful end and 2 s after the kill, about 2.6 s, while the output
// is held for 5 s. Launching anew with the old end unknown is refused, and the status turns to
// stopped with the reason.
TEST(Restart, AProcessWhoseEndIsNeverSeenLeavesTheServiceStopped) {
  ServiceHarness h;
  // A helper keeps the output open after the kill, so the end of the process is not learnt in time.
  h.script("serve_http=1\nready_after_ms=0\nignore_shutdown=1\n1:hold_output_ms=5000\n");
  start_running(h);
  Status restarted = restart_daemon(h.app);
  const std::string why = "The daemon did not stop in time: None";
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error(), why);
  EXPECT_EQ(h.status(), DaemonStatus::stopped(why));
  EXPECT_EQ(h.state->generation, 1u) << "no new process was launched";
  EXPECT_TRUE(h.has_log("WARN", "Graceful shutdown timed out (write error: None); terminating daemon."));
  EXPECT_TRUE(h.has_log("ERROR", "Restart failed: " + why)) << h.log_text();
  EXPECT_TRUE(h.emitted("daemon-restarted").empty());
  EXPECT_FALSE(h.state->restarting);
}

TEST(Restart, QuittingDuringARestartWaitsForItThenStopsAndExitsWithTheCode) {
  ServiceHarness h;
  // The second process needs 600 ms to become ready, which leaves the restart waiting when the
  // quit arrives.
  h.script("serve_http=1\nready_after_ms=0\n2:ready_after_ms=600\n");
  start_running(h);
  std::promise<int> exit_code;
  std::atomic<bool> restart_over_first{false};
  // Stands for the host's exit decision: it refuses until the shutdown has set exit_allowed, then
  // notes whether the restart was over. The promise can be set only once, so a second allowed exit
  // would throw.
  h.host->exit_handler = [&](int code) {
    if (h.state->exit_allowed) {
      restart_over_first = !h.state->restarting;
      exit_code.set_value(code);
    }
    return h.state->exit_allowed.load();
  };
  auto restart = std::async(std::launch::async, [&] { return restart_daemon(h.app); });
  // Two launches mean the old process is gone and the new one is starting, the moment at which
  // quitting must not leave a process behind.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.launches().size() == 2; }));
  request_exit_step(h.app, 3);
  request_exit_step(h.app, 4);  // held back while the shutdown runs, changes nothing
  auto exited = exit_code.get_future();
  ASSERT_EQ(exited.wait_for(seconds(10)), std::future_status::ready) << h.log_text();
  EXPECT_EQ(exited.get(), 3);
  EXPECT_TRUE(restart_over_first) << "the shutdown waited for the restart";
  EXPECT_FALSE(restart.get()) << "quitting ended the restart's wait";
  // Both are 2: the newest launch is also the last recorded end.
  EXPECT_EQ(h.exited_generation(), h.state->generation) << "the process the restart left was stopped";
  // Only the first code is passed on; the 4 never reaches the host.
  EXPECT_EQ(h.host->exit_requests(), std::vector<int>{3});
  EXPECT_TRUE(h.has_log("INFO", "Orvanta stopping."));
}

}  // namespace
}  // namespace orvanta::service::test
