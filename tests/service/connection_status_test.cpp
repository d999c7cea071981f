// The connection-status thread polling a running stand-in whose answers the test changes.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "service/connection_status.h"
#include "service_harness.h"

namespace orvanta::service::test {
namespace {

using std::chrono::milliseconds;

const std::string kServing = "serve_http=1\nready_after_ms=0\n";
const std::string kConnected = kServing + "status_body={\"mode\":\"mock\",\"connection\":\"connected\"}\n";

// A running stand-in that answers as `script` says, with the connection-status thread polling it.
void start_polling(ServiceHarness& h, const std::string& script) {
  h.script(script);
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  ASSERT_TRUE(poll_atem_status(h.app));
}

// Keeps only records whose source is "atem", so lines about the service's start do not disturb the
// counts.
std::vector<LogRecord> atem_lines(const ServiceHarness& h) {
  std::vector<LogRecord> out;
  for (auto& r : h.logs())
    if (r.source == "atem") out.push_back(r);
  return out;
}

TEST(ConnectionStatus, LogsOneLinePerChangeAndOnePerFailureSeries) {
  ServiceHarness h;
  ASSERT_NO_FATAL_FAILURE(start_polling(h, kConnected));

  auto wait_requests = [&](int more) {
    const int target = h.status_requests() + more;
    ASSERT_TRUE(ServiceHarness::eventually([&] { return h.status_requests() >= target; })) << h.log_text();
  };
  wait_requests(4);
  // Only the product is new, and the log text does not contain it, so this step must add no line.
  h.script(kServing + "status_body={\"mode\":\"mock\",\"connection\":\"connected\",\"productIdentifier\":\"X\"}\n");
  wait_requests(3);
  h.script(kServing + "status_code=503\nstatus_body=\n");
  wait_requests(3);
  h.script(kServing + "status_body={\"mode\":\"mock\"}\n");
  wait_requests(3);
  // This success ends the failure series, which is why the 500 that follows gets a warning of its
  // own.
  h.script(kServing + "status_body={\"mode\":\"mock\",\"connection\":\"connecting\"}\n");
  wait_requests(3);
  h.script(kServing + "status_code=500\nstatus_body=oops\n");
  wait_requests(3);

  const auto lines = atem_lines(h);
  std::vector<std::string> seen;
  for (auto& r : lines) seen.push_back(r.level + " " + r.message.substr(0, r.message.find(':', 30)));
  // Six scripts give four lines: the added product and the invalid answer after the 503 contribute
  // none.
  ASSERT_EQ(lines.size(), 4u) << h.log_text();
  EXPECT_EQ(lines[0].level, "INFO");
  EXPECT_EQ(lines[0].message, "Connection state: connected (mock)");
  EXPECT_EQ(lines[1].level, "WARN");
  EXPECT_EQ(lines[1].message.rfind("Could not refresh status: ", 0), 0u);
  EXPECT_NE(lines[1].message.find("503 Service Unavailable"), std::string::npos) << lines[1].message;
  // The invalid answer belongs to the same failure series as the 503: no second line.
  EXPECT_EQ(lines[2].level, "INFO");
  EXPECT_EQ(lines[2].message, "Connection state: connecting (mock)");
  EXPECT_EQ(lines[3].level, "WARN");
  EXPECT_NE(lines[3].message.find("500 Internal Server Error"), std::string::npos) << lines[3].message;
}

TEST(ConnectionStatus, AnInvalidAnswerMakesTheObservationUnreachable) {
  ServiceHarness h;
  ASSERT_NO_FATAL_FAILURE(start_polling(h, kConnected));
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("INFO", "Connection state: connected (mock)"); }));
  const int refreshes = *h.menu_refreshes;
  h.script(kServing + "status_body={\"mode\":\"mock\"}\n");
  ASSERT_TRUE(ServiceHarness::eventually([&] {
    // The guard lives only for one call of the predicate, so the polling thread can take the lock
    // between tries and store its result.
    auto atem = h.state->atem.lock();
    return !(*atem)->reachable;
  }));
  auto lines = atem_lines(h);
  ASSERT_EQ(lines.size(), 2u) << h.log_text();
  EXPECT_EQ(lines[1].message.rfind("Could not refresh status: Invalid ATEM status: ", 0), 0u) << lines[1].message;
  // Only the step from reachable to unreachable counts; further invalid answers in the same series
  // must not raise the number again.
  EXPECT_EQ(*h.menu_refreshes, refreshes + 1) << "losing the switcher refreshes the menu once";
  auto atem = h.state->atem.lock();
  ASSERT_TRUE((*atem)->last_status) << "the last status is kept";
  EXPECT_EQ((*atem)->last_status->connection, "connected");
}

TEST(ConnectionStatus, TheSameAnswerEverySecondRefreshesNothing) {
  ServiceHarness h;
  ASSERT_NO_FATAL_FAILURE(start_polling(h, kConnected));
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.has_log("INFO", "Connection state: connected (mock)"); }));
  const int refreshes = *h.menu_refreshes;
  const int requests = h.status_requests();
  // Four more requests mean that at least three identical answers were handled before the counts
  // are compared.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return h.status_requests() >= requests + 4; }));
  EXPECT_EQ(*h.menu_refreshes, refreshes);
  EXPECT_EQ(atem_lines(h).size(), 1u);
}

TEST(ConnectionStatus, NothingIsAskedOfAServiceThatIsNotRunningOrIsReconnecting) {
  ServiceHarness h;
  h.script(kServing);
  ASSERT_TRUE(start_daemon(h.app, false));
  ASSERT_TRUE(wait_for_daemon(h.app));
  // The status is set to stopped before polling begins; otherwise a first request could slip out
  // and spoil the count of zero.
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::stopped("stopped for the test")));
  ASSERT_TRUE(poll_atem_status(h.app));
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(h.status_requests(), 0);

  // The flag is raised before the status returns to running, so there is no moment in which both
  // conditions would allow a request.
  h.state->reconnecting = true;
  ASSERT_TRUE(set_daemon_status(h.app, DaemonStatus::running()));
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(h.status_requests(), 0);

  h.state->reconnecting = false;
  EXPECT_TRUE(ServiceHarness::eventually([&] { return h.status_requests() > 0; }));
  auto atem = h.state->atem.lock();
  EXPECT_TRUE((*atem)->reachable);
}

// Each case changes the state while a request is under way, then checks that its answer left
// neither a status nor a log line. The answer itself is a good one, so only its age can be the
// reason for dropping it.
TEST(ConnectionStatus, AnAnswerFromBeforeALaunchOrAReconnectionIsDropped) {
  struct Case {
    const char* name;
    std::function<void(ServiceHarness&)> while_asking, afterwards;
    bool asks_again;  // the next poll goes out at once (a reconnection holds it back)
  };
  // The newer launch is only counted, not made: the port is the running stand-in's. Taking the count
  // back afterwards lets the harness stop the one process there is.
  const Case cases[] = {
      {"a newer launch", [](ServiceHarness& h) { ++h.state->generation; }, [](ServiceHarness& h) { --h.state->generation; },
       true},
      {"a reconnection began", [](ServiceHarness& h) { h.state->reconnecting = true; },
       [](ServiceHarness& h) { h.state->reconnecting = false; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHarness h;
    // The request is counted at once but answered a second later. This delay is the window in
    // which while_asking changes the state.
    ASSERT_NO_FATAL_FAILURE(start_polling(h, kServing + "status_delay_ms=1000\n"));
    ASSERT_TRUE(ServiceHarness::eventually([&] { return h.status_requests() >= 1; }));
    c.while_asking(h);
    if (c.asks_again) {
      // The second request goes out only after the first answer was handled, and is itself answered
      // a second later: in between, the first answer must have left no trace.
      ASSERT_TRUE(ServiceHarness::eventually([&] { return h.status_requests() >= 2; }));
    } else {
      // 1500 ms outlasts the 1000 ms delay, so the late answer has come back by the time the state
      // is examined.
      std::this_thread::sleep_for(milliseconds(1500));
      EXPECT_EQ(h.status_requests(), 1) << "nothing is asked during a reconnection";
    }
    {
      // The extra block releases the lock before the end of the case, where the polling thread
      // needs it to record answers again.
      auto atem = h.state->atem.lock();
      ASSERT_TRUE(atem);
      EXPECT_FALSE((*atem)->last_status);
      EXPECT_FALSE((*atem)->reachable);
    }
    EXPECT_TRUE(atem_lines(h).empty()) << h.log_text();
    // Undoing the change shows that only the stale answer was dropped and that polling itself goes
    // on.
    c.afterwards(h);
    EXPECT_TRUE(ServiceHarness::eventually([&] { return h.has_log("INFO", "Connection state: connected (mock)"); }))
        << "answers of the current process are recorded again";
  }
}

}  // namespace
}  // namespace orvanta::service::test
