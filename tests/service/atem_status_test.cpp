/*
 * Checks how an ATEM status is parsed from JSON, how the address for a reconnection is chosen from
 * the last status, and how a series of polling results turns into log lines and menu updates.
 * These parts run on tables of cases without any network. The HTTP calls for status and
 * reconnection run against a small server inside the test process, started before each test body
 * and stopped after it. Each of those tests registers its own handlers on the server before
 * sending a request, and compares the error text that reaches the caller.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "service/atem_status.h"
#include "service/connection_status.h"

namespace orvanta::service {
namespace {

// A null optional member reads the same as an absent one. The unknown member "again" may even
// appear twice, while a repeated known member is refused in the next test.
TEST(ParseAtemStatus, AcceptsTheRecordAndIgnoresUnknownMembers) {
  struct Case {
    const char* body;
    AtemStatus expected;
  };
  const Case cases[] = {
      {R"({"mode":"mock","connection":"connected"})", {"mock", "connected", std::nullopt, std::nullopt}},
      {R"({"mode":"connected","connection":"connecting","productIdentifier":null,"connectedHost":null})",
       {"connected", "connecting", std::nullopt, std::nullopt}},
      {R"({"mode":"connected","connection":"connected","productIdentifier":"ATEM Mini","connectedHost":"10.0.0.5","extra":[1,2],"again":1,"again":2})",
       {"connected", "connected", "ATEM Mini", "10.0.0.5"}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_atem_status(c.body);
    // The fatal check comes first because the next line dereferences the result, which holds no
    // status after a failure.
    ASSERT_TRUE(parsed) << c.body << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.body;
  }
}

TEST(ParseAtemStatus, RejectsInvalidStatusesWithTheReadersDescription) {
  struct Case {
    const char* body;
    const char* detail;  // part of the description after "Invalid ATEM status: "
  };
  // A repeat is refused whatever the values are: the second "mode" is valid by itself, and the
  // first "productIdentifier" is null yet still counts as present.
  const Case cases[] = {
      {R"({"mode":"mock"})", "missing field `connection`"},
      {R"({"connection":"connected"})", "missing field `mode`"},
      {R"({"mode":1,"connection":"connected"})", "`mode`"},
      {R"({"mode":"mock","connection":"connected","connectedHost":5})", "`connectedHost`"},
      {R"({"mode":"mock","connection":"connected","mode":"connected"})", "duplicate field `mode`"},
      {R"({"mode":"mock","connection":"a","productIdentifier":null,"productIdentifier":"x"})", "duplicate field `productIdentifier`"},
      {R"(["mode","connection"])", "expected an object"},
      {"not json", "parse error"},
      {"", "parse error"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_atem_status(c.body);
    ASSERT_FALSE(parsed) << c.body;
    // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0 for
    // a match and npos otherwise.
    EXPECT_EQ(parsed.error().rfind("Invalid ATEM status: ", 0), 0u) << parsed.error();
    EXPECT_NE(parsed.error().find(c.detail), std::string::npos) << c.body << " gave " << parsed.error();
  }
}

// The inner "mode" members are both repeated and of the wrong type, so the parse succeeds only if
// the checks for duplicates and types stay at the top level.
TEST(ParseAtemStatus, NestedRepeatsAreNotMembersOfTheStatus) {
  auto parsed = parse_atem_status(R"({"mode":"mock","connection":"connected","extra":{"mode":1,"mode":2}})");
  ASSERT_TRUE(parsed) << parsed.error();
}

// There are three outcomes: success without a host, success with a host, and failure. An address
// counts only when mode and connection are both "connected", so the mock case gives no host
// although it carries 10.0.0.5. Once connected, a missing address and an empty one both fail.
TEST(ReconnectHost, ChoosesTheConnectedSwitchersAddress) {
  struct Case {
    const char* name;
    std::optional<AtemStatus> previous;
    std::optional<std::string> host;  // expected result when it succeeds
    bool fails;
  };
  const Case cases[] = {
      {"nothing observed", std::nullopt, std::nullopt, false},
      {"mock", AtemStatus{"mock", "connected", {}, "10.0.0.5"}, std::nullopt, false},
      {"still connecting", AtemStatus{"connected", "connecting", {}, "10.0.0.5"}, std::nullopt, false},
      {"connected", AtemStatus{"connected", "connected", "ATEM", "10.0.0.5"}, "10.0.0.5", false},
      {"connected without address", AtemStatus{"connected", "connected", {}, {}}, {}, true},
      {"connected with empty address", AtemStatus{"connected", "connected", {}, ""}, {}, true},
  };
  for (const auto& c : cases) {
    auto chosen = reconnect_host(c.previous);
    ASSERT_EQ(!chosen, c.fails) << c.name;
    if (c.fails) {
      EXPECT_EQ(chosen.error(), "Cannot restart: the connected ATEM address is unavailable.") << c.name;
    } else {
      EXPECT_EQ(*chosen, c.host) << c.name;
    }
  }
}

// The log text holds only connection and mode, so gaining a product changes the menu without a
// line. The first refusal logs and the second is silent. Getting mock_product back after the
// refusals changes only reachability, which again concerns the menu but not the log.
TEST(RecordObservation, LogsChangesAndFirstFailuresAndSaysWhenTheMenuMayChange) {
  const AtemStatus mock{"mock", "connected", {}, {}};
  const AtemStatus mock_product{"mock", "connected", "ATEM Mini", {}};
  const AtemStatus connecting{"connected", "connecting", {}, "10.0.0.5"};
  const Result<AtemStatus> refused = fail("connection refused");
  struct Step {
    Result<AtemStatus> result;
    std::optional<std::string> log_line;
    bool menu;
  };
  // One observation fed in order: the series matters.
  const Step steps[] = {
      {mock, "Connection state: connected (mock)", true},
      {mock, std::nullopt, false},
      {mock_product, std::nullopt, true},
      {refused, "Could not refresh status: connection refused", true},
      {refused, std::nullopt, false},
      {mock_product, std::nullopt, true},
      {connecting, "Connection state: connecting (connected)", true},
  };
  AtemObservation observation;
  // The same observation is passed to every step, so each expectation depends on the steps before
  // it; inserting or reordering a step changes the later ones.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    ObservationChange change = record_observation(observation, steps[i].result);
    EXPECT_EQ(change.menu_may_change, steps[i].menu) << "step " << i;
    if (steps[i].log_line) {
      ASSERT_TRUE(change.log_line) << "step " << i;
      EXPECT_EQ(change.log_line->second, *steps[i].log_line) << "step " << i;
      EXPECT_EQ(change.log_line->first, steps[i].result ? logging::Level::Info : logging::Level::Warn);
    } else {
      // The streamed text is evaluated only when the check fails, so log_line is not dereferenced
      // while it is empty.
      EXPECT_FALSE(change.log_line) << "step " << i << ": " << change.log_line->second;
    }
    EXPECT_EQ(observation.reachable, steps[i].result.ok()) << "step " << i;
  }
  EXPECT_EQ(observation.last_status, connecting);
}

// A failure clears reachable but not last_status, so the address seen earlier is still there to be
// used after the service stops answering.
TEST(RecordObservation, AFailureKeepsTheLastStatus) {
  AtemObservation observation;
  (void)record_observation(observation, AtemStatus{"connected", "connected", {}, "10.0.0.9"});
  (void)record_observation(observation, Result<AtemStatus>(fail("timed out")));
  ASSERT_TRUE(observation.last_status);
  EXPECT_EQ(observation.last_status->connected_host, "10.0.0.9");
  EXPECT_FALSE(observation.reachable);
}

// A tiny service on a free port answering the Shell's two calls as each test sets up.
class FakeServiceHttp : public ::testing::Test {
 protected:
  // The port is bound before the thread starts, so base() is valid at once. Listening blocks and
  // therefore needs its own thread, and the wait for is_running() keeps a test from racing the
  // server's start.
  void SetUp() override {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto made = ServiceClient::create(std::chrono::milliseconds(2000));
    ASSERT_TRUE(made);
    client_ = *made;
  }
  // stop() makes the listening call return, which lets join() finish. The order matters: joining
  // first would wait forever, and destroying a thread that is still joinable terminates the
  // program.
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::shared_ptr<ServiceClient> client_;
};

// The reason is the "error" member when the body is an object holding it as a string. An empty
// body, plain text, a number such as 42 or an array falls back to the HTTP code and its phrase. A
// 204 without a body is a success, so the answer's content is not required.
TEST_F(FakeServiceHttp, ReconnectPostsTheHostAndNamesTheReasonOfARefusal) {
  struct Case {
    int status;
    std::string body;
    std::string expected;  // empty: success
  };
  const std::string prefix = "The daemon restarted, but the ATEM did not reconnect: ";
  const Case cases[] = {
      {200, R"({"mode":"connected","connection":"connecting"})", ""},
      {204, "", ""},
      {500, R"({"error":"No ATEM answered at 10.0.0.5."})", prefix + "No ATEM answered at 10.0.0.5."},
      {500, "", prefix + "HTTP 500 Internal Server Error"},
      {503, "busy", prefix + "HTTP 503 Service Unavailable"},
      {400, R"({"error":42})", prefix + "HTTP 400 Bad Request"},
      {502, R"(["error"])", prefix + "HTTP 502 Bad Gateway"},
  };
  // The handler is registered once and reads the case through this pointer, which must be set
  // before each request. The call returns after the answer, so received and content_type are
  // filled when they are checked.
  const Case* current = nullptr;
  std::string received, content_type;
  server_.Post("/api/v1/connection", [&](const httplib::Request& req, httplib::Response& res) {
    received = req.body;
    content_type = req.get_header_value("content-type");
    res.status = current->status;
    res.set_content(current->body, "application/json");
  });
  for (const auto& c : cases) {
    current = &c;
    // Without this, a request that never arrived could pass on the body left by the previous case,
    // since each case sends the same host.
    received.clear();
    Status outcome = reconnect_atem(*client_, base(), "10.0.0.5");
    EXPECT_EQ(received, R"({"host":"10.0.0.5"})");
    EXPECT_EQ(content_type, "application/json");
    if (c.expected.empty()) EXPECT_TRUE(outcome) << c.status << ": " << outcome.error();
    else {
      ASSERT_FALSE(outcome) << c.status;
      EXPECT_EQ(outcome.error(), c.expected);
    }
  }
}

// The 503 carries a valid status record on purpose: the HTTP code must decide, not the body.
TEST_F(FakeServiceHttp, StatusRequestFailuresCarryTheClientsText) {
  server_.Get("/api/v1/status", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content(R"({"mode":"mock","connection":"connected"})", "application/json");
  });
  auto refused = get_atem_status(*client_, base());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("503 Service Unavailable"), std::string::npos) << refused.error();

  // Port 1 stands for a service that is not there; the test relies on nothing listening on it.
  auto unreachable = get_atem_status(*client_, "http://127.0.0.1:1");
  ASSERT_FALSE(unreachable);
  EXPECT_NE(unreachable.error().find("127.0.0.1"), std::string::npos) << unreachable.error();

  auto lost = reconnect_atem(*client_, "http://127.0.0.1:1", "10.0.0.5");
  ASSERT_FALSE(lost);
  // A lost request has a different prefix from a refusal, which says that the daemon restarted but
  // the ATEM did not reconnect.
  EXPECT_EQ(lost.error().rfind("Could not reconnect to the ATEM: ", 0), 0u) << lost.error();
}

// The quick client gives up after 200 ms while the answer takes 1500 ms. The 1200 ms bound leaves
// a second of slack for a slow machine and still ends before the answer could arrive. The shared
// client allows 2000 ms, so the same handler succeeds for it.
TEST_F(FakeServiceHttp, AnAnswerSlowerThanTheTimeOutFails) {
  server_.Get("/api/v1/status", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content(R"({"mode":"mock","connection":"connected"})", "application/json");
  });
  auto quick = ServiceClient::create(std::chrono::milliseconds(200));
  ASSERT_TRUE(quick);
  const auto start = std::chrono::steady_clock::now();
  // The first star opens the Result, the second the shared pointer inside it.
  auto answer = get_atem_status(**quick, base());
  EXPECT_FALSE(answer);
  // The limit covers the whole request: it ends long before the answer would come.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  auto patient = get_atem_status(*client_, base());
  EXPECT_TRUE(patient) << patient.error();
}

}  // namespace
}  // namespace orvanta::service
