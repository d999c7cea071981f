// Launch, output handling and readiness, through start_daemon against real processes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "app/commands.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

using Kind = DaemonStatus::Kind;
using std::chrono::milliseconds;

// Follows a first launch from Starting to Running. The start returns without waiting for the
// marker, which the script holds back for 50 ms, and the wait then blocks until the status is
// Running.
TEST(Launch, BecomesRunningOnTheMarkerWithTheServiceEnvironment) {
  ServiceHarness h;
  h.script("ready_after_ms=50\nserve_http=1\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  // The generation begins at 0 and goes up with each launch that succeeds; the failure tests below
  // rely on it staying at 0 when a start is refused.
  EXPECT_EQ(h.state->generation, 1u);
  ASSERT_TRUE(wait_for_daemon(h.app));
  EXPECT_TRUE(h.status().is(Kind::Running));
  ASSERT_EQ(h.launches().size(), 1u);
  const json launch = h.launches()[0];
  EXPECT_EQ(launch["dataDir"], (h.data_dir / "presets").string());
  EXPECT_EQ(launch["settingsPath"], (h.data_dir / "settings.json").string());
  // Environment values are text, so the port is compared as a string and not as a number.
  EXPECT_EQ(launch["port"], std::to_string(h.state->port));
  EXPECT_EQ(launch["exitOnStdinClose"], "1");
  EXPECT_TRUE(launch["host"].is_null()) << "a first launch keeps the stored switcher";
  EXPECT_TRUE(h.has_log("INFO", "Started background service (pid " + launch["pid"].dump() + ")."));
  // The wait answers from the status, so the test polls for this line instead of counting on it
  // being written already.
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.has_log("INFO", "Background service is ready."); }));
  EXPECT_GE(*h.menu_refreshes, 2) << "Starting and Running both refresh the status menu";
}

// The flag is the only difference from a first launch. It makes the host arrive as an empty string
// where a first launch leaves it null, so "set but empty" and "not set" must stay distinct.
TEST(Launch, ARestartLaunchClearsTheSwitcherAddress) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, true));
  // Nothing here waits for readiness, so the test polls until the new process has recorded its
  // launch.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.launches().size() == 1; }));
  EXPECT_EQ(h.launches()[0]["host"], "");
}

// White space after the marker is dropped before the comparison and white space in front of it
// counts. Three spaces, a tab and a newline after the word still match; one space before it does
// not.
TEST(Launch, MarkerLinesAreTrimmedAtTheEndOnly) {
  struct Case {
    const char* name;
    const char* ready_line;
    bool ready;
  };
  // The backslashes are doubled so that the script receives the escapes as text. A real newline
  // here would end the script's own line too early.
  const Case cases[] = {
      {"CRLF", "ORVANTA_DAEMON_READY\\r\\n", true},
      {"space before CRLF", "ORVANTA_DAEMON_READY \\r\\n", true},
      {"trailing spaces", "ORVANTA_DAEMON_READY   \\t\\n", true},
      {"leading space", " ORVANTA_DAEMON_READY\\n", false},
      {"different word", "ORVANTA_DAEMON_READY!\\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Timings t = quick_timings();
    // Cases that never match have to run out the whole wait, so this limit sets how long each of
    // them takes.
    t.readiness_wait = milliseconds(1500);
    ServiceHarness h(Stand::Fake, t);
    h.script(std::string("ready_after_ms=0\nready_line=") + c.ready_line + "\n");
    ASSERT_TRUE(start_daemon(h.app, false));
    Status waited = wait_for_daemon(h.app);
    EXPECT_EQ(waited.ok(), c.ready) << (waited ? "" : waited.error());
    // The line expected in the log is the case's text up to its first backslash, so the
    // leading-space case looks for the word with its space still in front.
    if (!c.ready) {
      EXPECT_EQ(waited.error(), "Orvanta's background service did not start in time. Restart Orvanta.");
      // Running out of time fails the wait but leaves the status alone: the process is still alive
      // and has neither become ready nor ended.
      EXPECT_TRUE(h.status().is(Kind::Starting));
      // Not the marker, so an ordinary line.
      EXPECT_TRUE(h.has_log("INFO", std::string(c.ready_line).substr(0, std::string(c.ready_line).find('\\'))));
    } else {
      EXPECT_EQ(h.count_logs("INFO", "ORVANTA_DAEMON_READY"), 0) << "the marker is not logged";
    }
  }
}

// Standard output becomes INFO records and standard error becomes ERROR records, one per line. The
// input mixes an empty line, indentation, CRLF ends and invalid bytes to show what is kept and
// what is changed.
TEST(Launch, OutputLinesBecomeLogRecords) {
  ServiceHarness h;
  h.script(
      "write=plain line\\n\\n  indented  \\r\\nbad \\xff\\xfe byte\\n\nerr=trouble\\r\\n\n"
      "ready_after_ms=20\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  // Only this line is polled for: it comes over the error stream, so its order against the marker
  // on the other stream is not fixed.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("ERROR", "trouble"); }));
  EXPECT_TRUE(h.has_log("INFO", "plain line"));
  EXPECT_TRUE(h.has_log("INFO", "")) << "an empty line is an empty message";
  EXPECT_TRUE(h.has_log("INFO", "  indented"));
  // Each invalid byte gets a replacement character of its own, so \xff\xfe turns into EF BF BD
  // twice.
  EXPECT_TRUE(h.has_log("INFO", "bad \xEF\xBF\xBD\xEF\xBF\xBD byte")) << "invalid bytes are replaced, not dropped";
  for (const auto& r : h.logs()) EXPECT_EQ(r.source, "daemon") << r.message;
}

// The process ends with code 7 after about 100 ms, without ever sending the marker. With a
// readiness limit of 20 seconds, a return within 10 can only have come from the end being noticed.
TEST(Launch, AnEndDuringStartingStopsTheWaitEarlyAndReportsIt) {
  Timings t = quick_timings();
  t.readiness_wait = milliseconds(20'000);
  ServiceHarness h(Stand::Fake, t);
  h.script("exit_after_ms=100\nexit_code=7\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  const auto start = std::chrono::steady_clock::now();
  Status waited = wait_for_daemon(h.app);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(10'000)) << "returned on the end, not the time-out";
  const std::string message = "Orvanta's background service stopped (exit code 7).";
  ASSERT_FALSE(waited);
  // One message serves the waiter, the status, the log and the page. The first two can be compared
  // at once because the wait has already seen the stop; the log and the event are polled for, as
  // they may come slightly later.
  EXPECT_EQ(waited.error(), message);
  EXPECT_EQ(h.status(), DaemonStatus::stopped(message));
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.has_log("ERROR", message); }));
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-error") == std::vector<std::string>{message}; }));
  // Recorded right after the report, on the process's own task.
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 1u; }));
}

// An end by signal has no exit code, so the message names the signal instead. The marker comes
// first, so this also covers a process lost after launch and not only one that fails to start.
TEST(Launch, AKilledProcessEndsWithoutAnExitCode) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nexit_after_ms=100\nexit_signal=9\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(h.status_becomes(Kind::Stopped));
  EXPECT_EQ(h.status().message, "Orvanta's background service was stopped by signal 9.");
}

// An end that is expected must not look like a failure. It is logged as INFO, no daemon-error
// event goes out and the status stays as it was. The 300 ms before the exit leave time to set up
// the restarting or quitting state first.
TEST(Launch, AnEndWhileRestartingOrQuittingIsOnlyLogged) {
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting ? "quitting" : "restarting");
    ServiceHarness h;
    h.script("ready_after_ms=0\nexit_after_ms=300\nexit_code=2\n");
    ASSERT_TRUE(start_daemon(h.app, false));
    ASSERT_TRUE(wait_for_daemon(h.app));
    if (quitting) h.state->begin_quitting();
    else ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::restarting()));
    // The generation is recorded after the end has been reported, so once it shows up the checks
    // below for a missing event and an unchanged status really mean something.
    ASSERT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 1; }));
    EXPECT_TRUE(h.has_log("INFO", "Orvanta's background service stopped (exit code 2)."));
    EXPECT_TRUE(h.emitted("daemon-error").empty());
    // Quitting is kept apart from the status, which therefore still says Running; in the other
    // case it keeps the Restarting set above.
    EXPECT_TRUE(h.status().is(quitting ? Kind::Running : Kind::Restarting));
  }
}

// Events of a process count only while its generation is the current one. The second start raises
// the generation to 2 while the first process is still alive, so the marker at 400 ms and the exit
// at 700 ms both come from generation 1 and must leave the status alone.
TEST(Launch, AnOldProcessNeitherBecomesReadyNorStopsTheNewOne) {
  ServiceHarness h;
  // The first process ignores its stdin closing, reports ready late and then ends; the second never
  // becomes ready.
  h.script("1:ignore_shutdown=1\n1:ready_after_ms=400\n1:exit_after_ms=700\n1:exit_code=9\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  // The first process has to be on record before the second starts, so that the order of launches
  // is settled and the "1:" script lines fit the right one.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.launches().size() == 1; }));
  ASSERT_TRUE(start_daemon(h.app, false));
  EXPECT_EQ(h.state->generation, 2u);
  // The old process exits after its late marker, so seeing this line means that both have been
  // handled. A status still at Starting then shows that neither had an effect.
  ASSERT_TRUE(ServiceHarness::eventually(
      [&] { return h.has_log("INFO", "Orvanta's background service stopped (exit code 9)."); }));
  EXPECT_TRUE(h.status().is(Kind::Starting));
  EXPECT_FALSE(h.has_log("INFO", "Background service is ready."));
  EXPECT_TRUE(h.emitted("daemon-error").empty());
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.exited_generation() == 1u; })) << "the old end is still recorded";
}

// The script prints the marker once through write= and once through the normal ready step, so the
// second one arrives when the service may already be Running.
TEST(Launch, ASecondMarkerChangesNothing) {
  ServiceHarness h;
  h.script("ready_after_ms=0\nwrite=ORVANTA_DAEMON_READY\\n\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("INFO", "Background service is ready."); }));
  // Something that must not happen cannot be polled for, so the test leaves time for a second
  // ready line to appear before it counts.
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(h.count_logs("INFO", "Background service is ready."), 1);
  EXPECT_TRUE(h.status().is(Kind::Running));
}

TEST(Launch, ATakenPortStartsNothing) {
  ServiceHarness h;
  h.script("ready_after_ms=0\n");
  // The test itself listens on the harness's port on the loopback address, which is what another
  // program holding it would look like.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(h.state->port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  Status started = start_daemon(h.app, false);
  ::close(fd);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Orvanta cannot start its background service because port " + std::to_string(h.state->port) +
                                 " is already in use. Quit the other app or stop an old orvanta-daemon in Activity "
                                 "Monitor, then restart Orvanta.");
  // The port is checked before a launch is counted or a process is run, so a refused start leaves
  // no trace in the generation or in the launch records.
  EXPECT_EQ(h.state->generation, 0u);
  EXPECT_TRUE(h.launches().empty());
}

// Takes one harness through three refusals in turn: no executable, an executable the system cannot
// run, and quitting. None of them may raise the generation.
TEST(Launch, FailuresBeforeTheProcessRuns) {
  ServiceHarness h;
  std::filesystem::remove(h.shell_dir / "orvanta-daemon");
  Status missing = start_daemon(h.app, false);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("orvanta-daemon"), std::string::npos) << missing.error();
  EXPECT_EQ(h.state->generation, 0u);

  // Executable by its mode but not a program: preparing passes, starting fails.
  std::ofstream(h.shell_dir / "orvanta-daemon") << "not a program\n";
  std::filesystem::permissions(h.shell_dir / "orvanta-daemon", std::filesystem::perms::owner_all);
  Status unstartable = start_daemon(h.app, false);
  ASSERT_FALSE(unstartable);
  // With position 0, rfind can match only at the very start, so a result of 0 means that the
  // message begins with this text; whatever follows may vary.
  EXPECT_EQ(unstartable.error().rfind("Could not start Orvanta's background service: ", 0), 0u) << unstartable.error();
  EXPECT_EQ(h.state->generation, 0u);
  for (const auto& r : h.logs()) EXPECT_NE(r.message.rfind("Started background service", 0), 0u) << r.message;

  // The unusable executable is still in place, yet the answer is about quitting, so that check
  // comes before the attempt to start a process. It is also the last case because later starts on
  // this harness would get the same refusal.
  h.state->begin_quitting();
  Status quitting = start_daemon(h.app, false);
  ASSERT_FALSE(quitting);
  EXPECT_EQ(quitting.error(), "Orvanta is quitting.");
  Status waited = wait_for_daemon(h.app);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), "Orvanta is quitting.");
}

// No process is started: the status is set by hand, which shows that the wait decides from the
// status alone. The text of a stop is passed on unchanged as the error.
TEST(WaitForDaemon, AnswersFromTheStatusAtOnce) {
  struct Case {
    DaemonStatus status;
    // Empty when the wait must succeed, otherwise the exact error expected.
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {DaemonStatus::running(), std::nullopt},
      {DaemonStatus::development_server(), std::nullopt},
      {DaemonStatus::stopped("gone for lunch"), "gone for lunch"},
  };
  for (const auto& c : cases) {
    ServiceHarness h;
    ASSERT_TRUE(set_daemon_status(h.app, c.status));
    Status waited = wait_for_daemon(h.app);
    EXPECT_EQ(waited.ok(), !c.failure);
    if (c.failure) {
      EXPECT_EQ(waited.error(), *c.failure);
    }
  }
}

// Nothing is launched, so without the wake-up this wait would last the full 30 seconds. The error
// text tells the two outcomes apart, as a time-out has a different message.
TEST(WaitForDaemon, QuittingWakesAWaiter) {
  Timings t = quick_timings();
  t.readiness_wait = milliseconds(30'000);
  ServiceHarness h(Stand::Fake, t);
  std::thread quitter([&] {
    std::this_thread::sleep_for(milliseconds(100));
    h.state->begin_quitting();
  });
  Status waited = wait_for_daemon(h.app);
  // Joined before the first assertion, because a failing ASSERT returns at once and destroying a
  // thread that is still joinable ends the whole program.
  quitter.join();
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), "Orvanta is quitting.");
}

TEST(SetDaemonStatus, LogsAStopAndFailsOnAPoisonedLock) {
  ServiceHarness h;
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("why it stopped")));
  EXPECT_TRUE(h.has_log("ERROR", "why it stopped"));
  try {
    // The guard lives inside the try block, so the exception destroys it while unwinding, and that
    // is what leaves the lock poisoned.
    auto guard = h.state->status.lock();
    throw std::runtime_error("a task failed while holding the status");
  } catch (const std::runtime_error&) {
  }
  Status set = set_daemon_status(h.app, DaemonStatus::running());
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "poisoned lock: another task failed inside");
  // Waiting and starting read the same status, so each must hand the lock's text back as an error
  // and not throw.
  EXPECT_EQ(wait_for_daemon(h.app).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(start_daemon(h.app, false).error(), "poisoned lock: another task failed inside");
}

TEST(CheckDaemon, AnswersNullOnceRunningAndTheMessageOtherwise) {
  ServiceHarness h;
  app::Dispatcher dispatcher;
  app::register_service_commands(dispatcher);
  // Turns the callback-style dispatcher into a blocking call: the future is taken first and get()
  // returns once the command has replied.
  auto check = [&] {
    std::promise<app::CommandResult> reply;
    auto answer = reply.get_future();
    dispatcher.dispatch(h.app, "check_daemon", nullptr, [&](app::CommandResult r) { reply.set_value(std::move(r)); });
    return answer.get();
  };
  h.script("ready_after_ms=100\n");
  // The marker is held back for 100 ms, so the first check is normally sent during Starting and
  // has to wait for readiness before it can answer.
  ASSERT_TRUE(start_daemon(h.app, false));
  auto ready = check();
  ASSERT_TRUE(ready) << ready.error();
  EXPECT_TRUE(ready->is_null());

  // The process itself is still running. Only the status is changed, so the error below shows that
  // the command answers from the status.
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("Orvanta's background service stopped (exit code 1).")));
  auto stopped = check();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "Orvanta's background service stopped (exit code 1).");
}

// The restart command replies with null as soon as the request is taken. The restart itself
// finishes later, which is why its event is polled for while the reply is checked directly.
TEST(RestartDaemonCommand, RunsTheManualRestartAndAnswersAtOnce) {
  ServiceHarness h;
  app::Dispatcher dispatcher;
  app::register_service_commands(dispatcher);
  h.script("ready_after_ms=0\n");
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  // Puts the status where a spent recovery would leave it, without going through the failed
  // attempts.
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("Automatic daemon recovery failed. Restart the daemon manually.")));

  std::promise<app::CommandResult> reply;
  auto answer = reply.get_future();
  dispatcher.dispatch(h.app, "restart_daemon", nullptr, [&](app::CommandResult r) { reply.set_value(std::move(r)); });
  auto restarted = answer.get();
  ASSERT_TRUE(restarted) << restarted.error();
  EXPECT_TRUE(restarted->is_null());
  EXPECT_EQ(h.state->manual_restarts, 1u) << "the supervisor must see the user take over";
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.emitted("daemon-restarted").size() == 1; })) << h.log_text();
  EXPECT_EQ(h.emitted("daemon-restarted").front(), "null");
  EXPECT_TRUE(h.status().is(Kind::Running));
  // The first start and the manual restart, with no further launch.
  EXPECT_EQ(h.launches().size(), 2u);
}

TEST(EventOrder, TheGiveUpIsTheLastWordAfterTheEndThatSpentRecovery) {
  // The end of the process is reported before the supervisor wakes to answer it, so the page, which
  // keeps the latest text, is left with the give-up and not with the exit that led to it.
  const std::string exhausted = "Automatic daemon recovery failed. Restart the daemon manually.";
  // The order under test depends on the timing between threads, so it is tried several times with
  // a new harness each time.
  for (int run = 0; run < 4; ++run) {
    ServiceHarness h;
    h.script("ready_after_ms=0\nexit_after_ms=100\nexit_signal=9\n");
    ASSERT_TRUE(start_daemon(h.app, false));
    ASSERT_TRUE(supervise_daemon(h.app));
    // Collects both kinds of event in one list in the order they were sent. Asking for each name
    // separately would lose how they interleave.
    auto errors = [&] {
      std::vector<testing::EmittedEvent> out;
      for (const auto& e : h.host->events())
        if (e.name == "daemon-error" || e.name == "daemon-recovery-scheduled") out.push_back(e);
      return out;
    };
    auto gave_up = [&] {
      const auto said = h.emitted("daemon-error");
      return !said.empty() && said.back() == exhausted;
    };
    ASSERT_TRUE(ServiceHarness::eventually(gave_up, std::chrono::seconds(20)))
        << h.log_text();
    const auto seen = errors();
    // Each end is followed by the supervisor's word on it: a scheduled attempt, three times, then the give-up.
    std::vector<std::string> names;
    // Only string payloads are added to the name. A scheduled attempt carries an object, so its
    // entry ends at the colon.
    for (const auto& e : seen) names.push_back(e.name + ":" + (e.payload.is_string() ? e.payload.get<std::string>() : ""));
    const std::string ended = "daemon-error:Orvanta's background service was stopped by signal 9.";
    // Four ends in all: the first launch and the three recovery attempts. The last end is answered
    // by the give-up instead of another attempt.
    const std::vector<std::string> expected = {ended, "daemon-recovery-scheduled:", ended, "daemon-recovery-scheduled:",
                                               ended, "daemon-recovery-scheduled:", ended, "daemon-error:" + exhausted};
    EXPECT_EQ(names, expected) << "run " << run;
    for (std::size_t n = 0; n < seen.size(); ++n)
      if (seen[n].name == "daemon-recovery-scheduled") {
        // Scheduled events sit at the odd places 1, 3 and 5, and integer division turns these into
        // attempts 1, 2 and 3.
        EXPECT_EQ(seen[n].payload["attempt"], n / 2 + 1);
        EXPECT_TRUE(seen[n].payload["delayMs"].is_number_integer());
      }
  }
}

}  // namespace
}  // namespace orvanta::service::test
