// Connection pressure on the real service: with a thousand idle connections and two hundred whose
// request head trickles in open, fresh requests are still answered on the loopback API and on the
// Companion LAN listener, and the trickling heads are cut at their deadline.
#include <algorithm>
#include <functional>
#include <vector>

#include "api_fixture.h"
#include "raw_connection.h"

namespace orvanta::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kIdle = 1000;
constexpr int kSlow = 200;
constexpr int kFresh = 20;
// The Shell gives up on a request after 12 s.
constexpr int kShellRequestLimitSeconds = 12;
// A request head must be complete 2 s after its first byte.
constexpr auto kHeadDeadline = 2s;
// The LAN listener lets one address hold 16 connections; the held ones come from many addresses.
constexpr int kPerAddress = 10;

const char* const kLanPassword = "pressure-pass";

std::string bearer() { return std::string("Bearer ") + kLanPassword; }

class ConnectionPressure : public DaemonTest {
 protected:
  void SetUp() override {
    lan_port_ = free_loopback_port();
    DaemonOptions options;
    options.extra_env["ORVANTA_COMPANION_LAN_PORT"] = std::to_string(lan_port_);
    start_daemon(options);
    const auto enabled = api().put("/api/v1/companion/lan", OJson{{"enabled", true}, {"password", kLanPassword}});
    ASSERT_EQ(enabled.status, 200) << enabled.body;
  }

  struct Held {
    std::vector<RawConnection> idle;
    std::vector<RawConnection> slow;
    Clock::time_point slow_began;
  };

  // Opens the idle connections, then the slow ones, each of which sends the first byte of its head.
  // `source(i)` gives the address connection i comes from ("" for 127.0.0.1).
  static Held hold(int port, const std::function<std::string(int)>& source) {
    Held held;
    held.idle.reserve(kIdle);
    held.slow.reserve(kSlow);
    for (int i = 0; i < kIdle; ++i) held.idle.emplace_back(port, source(i));
    held.slow_began = Clock::now();
    for (int i = 0; i < kSlow; ++i) {
      held.slow.emplace_back(port, source(kIdle + i));
      held.slow.back().send("G");
    }
    return held;
  }

  static int connected(const std::vector<RawConnection>& connections) {
    int n = 0;
    for (const auto& c : connections) n += c.connected() ? 1 : 0;
    return n;
  }

  // Fresh requests, one connection each, as the Shell's status poll makes them.
  static void expect_fresh_requests_answered(int port, const std::string& path,
                                             const std::map<std::string, std::string>& headers) {
    for (int i = 0; i < kFresh; ++i) {
      HttpClient client(port);
      client.set_timeout_seconds(kShellRequestLimitSeconds);
      const auto answer = client.get(path, headers);
      ASSERT_EQ(answer.status, 200) << "request " << i << " to " << path << ": " << answer.body;
    }
  }

  // Every slow head is cut by the deadline, long before its second byte (4 s after the first) is due.
  static void expect_slow_heads_cut(Held& held) {
    const auto cut_by = held.slow_began + kHeadDeadline + 2s;
    for (auto& c : held.slow) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(cut_by - Clock::now());
      EXPECT_TRUE(c.closed_by_peer(std::max(left, 1ms)))
          << "a head trickling in was still open well past its deadline of " << kHeadDeadline.count() << " s";
    }
    // The idle ones are not held to that deadline.
    int still_open = 0;
    std::string closed;
    for (std::size_t i = 0; i < held.idle.size(); ++i) {
      if (held.idle[i].closed_by_peer(0ms)) closed += " " + std::to_string(i);
      else ++still_open;
    }
    EXPECT_EQ(still_open, kIdle) << "closed:" << closed;
  }

  int lan_port_ = 0;
};

TEST_F(ConnectionPressure, TheLoopbackApiKeepsAnswering) {
  Held held = hold(daemon().port(), [](int) { return std::string(); });
  ASSERT_EQ(connected(held.idle), kIdle);
  ASSERT_EQ(connected(held.slow), kSlow);
  expect_fresh_requests_answered(daemon().port(), "/api/v1/status", {});
  expect_slow_heads_cut(held);
  expect_fresh_requests_answered(daemon().port(), "/api/v1/status", {});
}

TEST_F(ConnectionPressure, TheLanListenerKeepsAnswering) {
  if (!loopback_aliases_available()) GTEST_SKIP() << "no loopback addresses besides 127.0.0.1 here";
  // 127.1.x.y, a few connections each, so that no address reaches the per-address cap.
  Held held = hold(lan_port_, [](int i) {
    const int address = i / kPerAddress;
    return "127.1." + std::to_string(address / 250) + "." + std::to_string(1 + address % 250);
  });
  ASSERT_EQ(connected(held.idle), kIdle);
  ASSERT_EQ(connected(held.slow), kSlow);
  expect_fresh_requests_answered(lan_port_, "/api/v1/companion/status", {{"Authorization", bearer()}});
  expect_slow_heads_cut(held);
  expect_fresh_requests_answered(lan_port_, "/api/v1/companion/status", {{"Authorization", bearer()}});
  EXPECT_EQ(api().get("/api/v1/status").status, 200);
}

TEST_F(ConnectionPressure, OneLanAddressIsRefusedPastItsCapWhileOthersAreServed) {
  if (!loopback_aliases_available()) GTEST_SKIP() << "no loopback addresses besides 127.0.0.1 here";
  std::vector<RawConnection> crowd;
  for (int i = 0; i < 16; ++i) crowd.emplace_back(lan_port_, "127.2.0.1");
  RawConnection one_more(lan_port_, "127.2.0.1");
  one_more.send("GET /api/v1/companion/status HTTP/1.1\r\nHost: x\r\nAuthorization: " + bearer() + "\r\n\r\n");
  EXPECT_TRUE(one_more.closed_by_peer(2s)) << "the address's 17th connection was let in";
  RawConnection other(lan_port_, "127.2.0.2");
  ASSERT_TRUE(other.send("GET /api/v1/companion/status HTTP/1.1\r\nHost: x\r\nAuthorization: " + bearer() + "\r\n\r\n"));
  EXPECT_EQ(answer_status(other.read_answer(5s)), 200);
}

}  // namespace
}  // namespace orvanta::testing
