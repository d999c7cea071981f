// The real service under clients that hold what they can: large bodies sent in part on many
// connections, idle sockets past the connection cap, an allocation that fails while answering, and
// LAN access switched off while a LAN recall plays. Whatever they hold, the service's memory stays
// bounded and the Shell's and the Editor's requests are answered.
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "raw_connection.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The largest body a request may carry (49 MB, room for the whole library), and the memory all
// connections together may hold (65 MB: one such body and 16 MB beside it).
constexpr std::size_t kBodyLimit = 49u * 1024u * 1024u;
constexpr std::size_t kBudget = 65u * 1024u * 1024u;
// The connection cap of the loopback listener.
constexpr int kConnectionCap = 4096;
// The Shell gives up on a request after 12 s.
constexpr int kShellRequestLimitSeconds = 12;

std::size_t resident_bytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::size_t kb = 0;
      fields >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

// Polls `condition` until it holds or `limit` passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string large_post_head(std::size_t length) {
  return "POST /api/v1/presets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

class BoundedConnections : public DaemonTest {};

TEST_F(BoundedConnections, LargeBodiesSentInPartStayUnderTheBudgetAndThoseBeyondItAre503) {
  constexpr int kConnections = 200;
  constexpr std::size_t kPart = 256u * 1024u;
  const std::size_t before = resident_bytes(daemon().pid());
  ASSERT_GT(before, 0u) << "the service's resident size cannot be read here";

  std::vector<RawConnection> held;
  held.reserve(kConnections);
  int refused = 0;
  std::vector<std::string> odd;
  for (int i = 0; i < kConnections; ++i) {
    held.emplace_back(daemon().port());
    ASSERT_TRUE(held.back().connected()) << i;
    held.back().send(large_post_head(kBodyLimit) + std::string(kPart, ' '));
  }
  for (int i = 0; i < kConnections; ++i) {
    // A refusal comes as soon as the head is read; a body that was taken on gets no answer yet.
    const auto answer = held[i].read_answer(refused == i ? 2000ms : 200ms);
    if (answer.empty()) continue;
    if (answer_status(answer) == 503 && answer_body(answer).find("\"error\"") != std::string::npos) {
      ++refused;
    } else {
      odd.push_back(answer.substr(0, 200));
    }
  }
  EXPECT_TRUE(odd.empty()) << odd.size() << " answers neither pending nor 503, the first: " << odd.front();
  const int taken = kConnections - refused - static_cast<int>(odd.size());
  EXPECT_GE(taken, 1) << "not even one body of the largest size was taken on";
  EXPECT_LE(static_cast<std::size_t>(taken) * kBodyLimit, kBudget) << "more bodies taken on than the budget holds";
  EXPECT_GE(refused, kConnections - static_cast<int>(kBudget / kBodyLimit));

  const std::size_t during = resident_bytes(daemon().pid());
  EXPECT_LT(during, before + kBudget) << "resident " << during / (1024 * 1024) << " MB, from "
                                      << before / (1024 * 1024) << " MB";
  HttpClient client(daemon().port());
  client.set_timeout_seconds(kShellRequestLimitSeconds);
  EXPECT_EQ(client.get("/api/v1/status").status, 200);
  EXPECT_EQ(client.get("/api/v1/presets").status, 200);

  held.clear();
  // Once the held bodies are let go, a body of the largest size is taken on again.
  EXPECT_TRUE(eventually(
      [&] {
        RawConnection again(daemon().port());
        again.send(large_post_head(kBodyLimit));
        return again.read_answer(300ms).empty();
      },
      10s))
      << "the budget did not come back";
  EXPECT_TRUE(daemon().running());
}

TEST_F(BoundedConnections, AnAllocationFailureEndsItsRequestWithA500NotTheService) {
  DaemonOptions options;
  options.extra_env["ORVANTA_TEST_FAIL_ALLOCATION_AT"] = "/api/v1/companion/presets";
  start_daemon(options);
  create_preset("Alpha", full_screen_layout(1));
  for (int round = 0; round < 3; ++round) {
    const auto failed = api().get("/api/v1/companion/presets");
    EXPECT_EQ(failed.status, 500) << round << ": " << failed.body;
    EXPECT_NE(failed.error().find("ran out of memory"), std::string::npos) << failed.body;
    EXPECT_EQ(api().get("/api/v1/status").status, 200) << round;
  }
  EXPECT_EQ(api().get("/api/v1/presets").json().size(), 1u);
  EXPECT_TRUE(daemon().running());
}

TEST_F(BoundedConnections, HoldingTheCapWithIdleSocketsDoesNotStopAFreshStatusRequest) {
  constexpr int kHeld = kConnectionCap + 200;
  std::vector<RawConnection> idle;
  idle.reserve(kHeld);
  for (int i = 0; i < kHeld; ++i) {
    idle.emplace_back(daemon().port());
    ASSERT_TRUE(idle.back().connected()) << i;
  }
  for (int i = 0; i < 20; ++i) {
    HttpClient client(daemon().port());
    client.set_timeout_seconds(kShellRequestLimitSeconds);
    const auto answer = client.get("/api/v1/status");
    ASSERT_EQ(answer.status, 200) << "status request " << i << " while " << kHeld << " idle sockets are held";
  }
  // Room was made from the longest idle ones.
  EXPECT_TRUE(idle.front().closed_by_peer(5s));
  EXPECT_FALSE(idle.back().closed_by_peer(0ms));
}

TEST_F(BoundedConnections, SwitchingLanOffDuringALongLanRecallAnswersAtOnce) {
  const int lan_port = free_loopback_port();
  DaemonOptions options;
  options.extra_env["ORVANTA_COMPANION_LAN_PORT"] = std::to_string(lan_port);
  start_daemon(options);
  const OJson start_boxes = api().get("/api/v1/state").json()["superSources"][0]["boxes"];
  const OJson preset = create_preset("Long", full_screen_layout(5), uniform_motion(20000));
  ASSERT_EQ(api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", "long-recall"}}).status, 200);

  std::atomic<bool> recall_answered{false};
  std::thread recall([&] {
    HttpClient lan(lan_port);
    lan.set_timeout_seconds(60);
    lan.post("/api/v1/companion/presets/" + preset["id"].get<std::string>() + "/recall", OJson::object(),
             {{"Authorization", "Bearer long-recall"}});
    recall_answered = true;
  });
  ASSERT_TRUE(eventually([&] { return api().get("/api/v1/state").json()["superSources"][0]["boxes"] != start_boxes; },
                         10s))
      << "the recall did not start moving";

  const auto timed = [](const std::function<HttpAnswer()>& request) {
    const auto began = Clock::now();
    auto answer = request();
    return std::make_pair(answer, Clock::now() - began);
  };
  const auto [off, off_took] = timed([&] { return api().put("/api/v1/companion/lan", OJson{{"enabled", false}}); });
  EXPECT_EQ(off.status, 200) << off.body;
  EXPECT_LT(off_took, 2s) << "switching LAN access off waited";
  const auto [read, read_took] = timed([&] { return api().get("/api/v1/companion/lan"); });
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.json()["enabled"], false);
  EXPECT_LT(read_took, 2s) << "reading the LAN settings waited";
  EXPECT_FALSE(recall_answered) << "the recall was over before LAN access went off: the test proves nothing";
  EXPECT_EQ(HttpClient(lan_port).get("/api/v1/companion/status", {{"Authorization", "Bearer long-recall"}}).status, 0)
      << "the LAN port still answers";

  // Its port is free again at once, while the old recall still plays.
  const auto [on, on_took] = timed([&] { return api().put("/api/v1/companion/lan", OJson{{"enabled", true}}); });
  EXPECT_EQ(on.status, 200) << on.body;
  EXPECT_FALSE(on.json().contains("error")) << on.body;
  EXPECT_LT(on_took, 2s);
  EXPECT_EQ(HttpClient(lan_port).get("/api/v1/companion/status", {{"Authorization", "Bearer long-recall"}}).status, 200);
  EXPECT_FALSE(recall_answered);
  recall.join();
  EXPECT_TRUE(daemon().running());
}

}  // namespace
}  // namespace orvanta::testing
