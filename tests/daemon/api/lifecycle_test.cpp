// Launch and life of the real executable: readiness, the three ways to stop, a port in use.
#include <signal.h>

#include "api_fixture.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;

// Runs the real daemon as a child process, reaches it by HTTP, standard input and signals, and
// checks how it starts and ends: its output, its exit code and the time it takes. The tests own
// their DaemonProcess objects, because the port, the environment and exit_on_stdin_close are
// options handed over before start(). The usual order is start(), a way to stop, then wait_exit(),
// whose result is empty while the process still runs. Two tests expect start() itself to fail and
// look for the reason on standard error.
TEST(DaemonLifecycle, ReadyLineComesOnceItAnswers) {
  DaemonProcess daemon;
  ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
  const auto out = daemon.stdout_lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "ORVANTA_DAEMON_READY");
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].rfind("orvanta-daemon: ", 0), 0u) << out[i];
  // Readiness means answering: the first request right after the line succeeds.
  const auto status = HttpClient(daemon.port()).get("/api/v1/status");
  ASSERT_EQ(status.status, 200);
  EXPECT_EQ(status.json()["mode"], "mock");
  EXPECT_EQ(status.json()["connection"], "connected");
  // A normal start is news, not a problem: the Shell logs standard error as errors.
  EXPECT_TRUE(daemon.stderr_lines().empty()) << daemon.stderr_text();
}

TEST(DaemonLifecycle, StopsWithinThreeSeconds) {
  struct Case {
    const char* name;
    bool exit_on_close;
    std::function<void(DaemonProcess&)> stop;
  };
  // Where exit_on_close is false, the end of input cannot be what stopped the daemon. The CRLF
  // case also sends an unrelated line first, which has to be passed over.
  const Case cases[] = {
      {"shutdown line", true, [](DaemonProcess& d) { d.write_stdin("shutdown\n"); }},
      {"shutdown line with CRLF", false, [](DaemonProcess& d) { d.write_stdin("hello\r\nshutdown\r\n"); }},
      {"stdin closed", true, [](DaemonProcess& d) { d.close_stdin(); }},
      {"SIGTERM", false, [](DaemonProcess& d) { d.send_signal(SIGTERM); }},
  };
  for (const auto& c : cases) {
    DaemonOptions options;
    options.exit_on_stdin_close = c.exit_on_close;
    DaemonProcess daemon(options);
    ASSERT_TRUE(daemon.start()) << c.name << daemon.stderr_text();
    c.stop(daemon);
    const auto exit = daemon.wait_exit(3000ms);
    ASSERT_TRUE(exit) << c.name << ": still running";
    EXPECT_TRUE(exit->exited) << c.name;
    EXPECT_EQ(exit->code, 0) << c.name;
  }
}

TEST(DaemonLifecycle, StopsWhileARecallIsUnderWay) {
  DaemonProcess daemon;
  ASSERT_TRUE(daemon.start());
  const auto boxes = [&] { return HttpClient(daemon.port()).get("/api/v1/state").json()["superSources"][0]["boxes"]; };
  const OJson before = boxes();
  // The request gets its own thread and client, so this thread can poll the state and stop the
  // daemon while the recall is still unanswered.
  std::thread recall([&] {
    HttpClient(daemon.port())
        .post("/api/v1/recalls", OJson{{"superSource", full_screen_layout(5)}, {"motion", uniform_motion(20000)}});
  });
  // Under way once the mock's boxes have begun to move.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (boxes() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // EXPECT rather than ASSERT from here on: leaving the test before join() would destroy a
  // joinable std::thread, which ends the whole test program.
  EXPECT_NE(boxes(), before) << "the recall did not begin";
  daemon.write_stdin("shutdown\n");
  EXPECT_TRUE(daemon.wait_exit(3000ms));
  recall.join();
}

TEST(DaemonLifecycle, StdinClosingIsIgnoredUnlessAsked) {
  DaemonOptions options;
  options.exit_on_stdin_close = false;
  DaemonProcess daemon(options);
  ASSERT_TRUE(daemon.start());
  daemon.close_stdin();
  // Checked at once, running() could still be true for a daemon about to exit, so it gets half a
  // second to do so.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(daemon.running());
  EXPECT_EQ(HttpClient(daemon.port()).get("/api/v1/status").status, 200);
}

TEST(DaemonLifecycle, PortInUseEndsWithAClearMessage) {
  DaemonProcess first;
  ASSERT_TRUE(first.start());
  DaemonOptions options;
  options.port = first.port();
  DaemonProcess second(options);
  EXPECT_FALSE(second.start());
  const auto exit = second.wait_exit(3000ms);
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->exited);
  EXPECT_NE(exit->code, 0);
  EXPECT_NE(second.stderr_text().find("Port " + std::to_string(first.port()) + " on 127.0.0.1 is already in use"),
            std::string::npos)
      << second.stderr_text();
  // No ready line may appear, since whoever waits for it would take the failed launch for a
  // working one.
  EXPECT_TRUE(second.stdout_lines().empty());
  EXPECT_EQ(HttpClient(first.port()).get("/api/v1/status").status, 200);
}

TEST(DaemonLifecycle, ALanBindAddressThatIsNoAddressEndsWithAClearMessage) {
  DaemonOptions options;
  options.extra_env["ORVANTA_COMPANION_LAN_BIND"] = "everywhere";
  DaemonProcess daemon(options);
  EXPECT_FALSE(daemon.start());
  const auto exit = daemon.wait_exit(3000ms);
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->exited);
  EXPECT_NE(exit->code, 0);
  EXPECT_NE(daemon.stderr_text().find("ORVANTA_COMPANION_LAN_BIND must be an IPv4 address"), std::string::npos)
      << daemon.stderr_text();
}

}  // namespace
}  // namespace orvanta::testing
