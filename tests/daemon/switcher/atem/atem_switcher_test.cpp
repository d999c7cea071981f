// The real AtemSwitcher, its thread and UDP socket, against the fake switcher on loopback.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <optional>

#include "fake_switcher.h"
#include "report_log.h"
#include "switcher/atem/atem_switcher.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::FakeSwitcher;

// Records every status the connection listener reports.
struct ListenerLog {
  std::mutex mutex;
  std::vector<SwitcherStatus> seen;
  std::vector<std::chrono::steady_clock::time_point> seen_at;
  void attach(Switcher& s) {
    s.set_connection_listener([this](const SwitcherStatus& st) {
      std::lock_guard lock(mutex);
      seen.push_back(st);
      seen_at.push_back(std::chrono::steady_clock::now());
    });
  }
  // When the listener first heard `connection`.
  std::optional<std::chrono::steady_clock::time_point> first(const std::string& connection) {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (seen[i].connection == connection) return seen_at[i];
    return std::nullopt;
  }
  std::vector<std::string> connections() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.connection);
    return out;
  }
};

bool connected(const Switcher& s) { return s.status().connection == "connected"; }

TEST(AtemSwitcherUdp, ConnectsAndReportsTheConstellation) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  EXPECT_EQ(atem.status().mode, "connected");
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  const auto status = atem.status();
  EXPECT_EQ(status.product_identifier, "ATEM Constellation 8K");
  EXPECT_EQ(status.connected_host, "127.0.0.1");
  EXPECT_EQ(atem.super_source_count(), 2);
  for (int engine = 0; engine < 2; ++engine) {
    const auto boxes = atem.boxes(engine);
    ASSERT_TRUE(boxes);
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ((*boxes)[b], box_state_from_wire(fake.with_core([&](auto& c) { return c.boxes().at({engine, b}); })));
  }
  EXPECT_FALSE(atem.boxes(2).has_value());
  const auto inputs = atem.inputs();
  EXPECT_EQ(inputs.size(), 110u);
  const auto black = std::find_if(inputs.begin(), inputs.end(), [](const SwitcherInput& i) { return i.id == 0; });
  ASSERT_NE(black, inputs.end());
  EXPECT_EQ(black->long_name, "Black");
  EXPECT_EQ(black->short_name, "BLK");
}

TEST(AtemSwitcherUdp, MiniHasNoSuperSourceAndRefusesFrames) {
  FakeSwitcher fake("mini-v8.1.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  EXPECT_EQ(atem.status().product_identifier, "ATEM Mini");
  EXPECT_EQ(atem.super_source_count(), 0);
  EXPECT_FALSE(atem.boxes(0).has_value());
  const auto result = atem.apply_frame(0, {{0, BoxState{}}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ATEM Mini has no SuperSource.");
}

// Frame i of a move: the four boxes step right together.
FrameChanges frame(const SuperSourceBoxes& start, int i) {
  FrameChanges changes;
  for (int b = 0; b < 4; ++b) {
    BoxState s = start[b];
    s.x = std::clamp(start[b].x + 10 * i, -4800, 4800);
    s.crop_right = 100 * i;
    changes.push_back({b, s});
  }
  return changes;
}

TEST(AtemSwitcherUdp, EachFrameArrivesAsOnePacketWithEveryChangedBox) {
  for (const char* dump : {"constellation-v8.2.3.data", "4me4k-v7.5.2.data"}) {
    SCOPED_TRACE(dump);
    FakeSwitcher fake(dump);
    testing::ReportLog reports;
    AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
    ASSERT_TRUE(eventually([&] { return connected(atem); }));
    const auto start = *atem.boxes(0);
    constexpr int kFrames = 20;
    for (int i = 1; i <= kFrames; ++i) {
      ASSERT_TRUE(atem.apply_frame(0, frame(start, i)).ok());
      // Paced by the acks rather than a clock, so that no frame can merge into the next.
      ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.frames.size(); }) == std::size_t(i); }));
    }
    const auto frames = fake.with_core([](auto& c) { return c.frames; });
    ASSERT_EQ(frames.size(), std::size_t(kFrames));
    for (int i = 1; i <= kFrames; ++i) {
      SCOPED_TRACE(i);
      const auto& commands = frames[i - 1].commands;
      ASSERT_EQ(commands.size(), 4u);
      const auto expected = frame(start, i);
      for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(commands[b].box, b);
        EXPECT_EQ(commands[b].fields, wire_from_box_state(expected[b].state));
        const std::uint16_t mask = i == 1 ? (box_mask::kX | box_mask::kCropped | box_mask::kCropRight)
                                          : (box_mask::kX | box_mask::kCropRight);
        EXPECT_EQ(commands[b].mask, mask);
      }
    }
    ASSERT_TRUE(eventually([&] {
      const auto now = atem.boxes(0);
      return now && (*now)[3] == frame(start, kFrames)[3].state;
    }));
  }
}

TEST(AtemSwitcherUdp, FramesFasterThanTheAcksKeepOnlyTheLatestAndDeliverTheLast) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  const auto start = *atem.boxes(1);
  // The switcher's acks are held back for a while, as on a slow network.
  std::atomic<bool> hold{true};
  fake.set_drop_outgoing([&](const Bytes& d, int) {
    const auto p = parse_packet(d);
    return hold && p && p->header.has(flags::kAckReply);
  });
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(atem.apply_frame(1, frame(start, i)).ok());
  std::this_thread::sleep_for(100ms);
  hold = false;
  ASSERT_TRUE(eventually([&] {
    const auto now = atem.boxes(1);
    return now && (*now)[0] == frame(start, 10)[0].state;
  }));
  const auto frames = fake.with_core([](auto& c) { return c.frames; });
  // The first frame went at once; the nine that followed while it was unacked became one packet.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].commands[0].fields.x, frame(start, 1)[0].state.x);
  EXPECT_EQ(frames[1].commands[0].fields.x, frame(start, 10)[0].state.x);
  EXPECT_GE(fake.with_core([](auto& c) { return c.retransmits_received; }), 1);
}

TEST(AtemSwitcherUdp, LostAndReorderedPacketsBothWaysAreRetransmitted) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  // Lose dump packets 3 and 40, and our first frame packet twice.
  fake.set_drop_outgoing([](const Bytes&, int n) { return n == 3 || n == 40; });
  std::atomic<int> lost_frames{0};
  fake.set_drop_incoming([&](const Bytes& d, int) {
    const auto p = parse_packet(d);
    if (p && p->header.has(flags::kReliable) && !p->payload.empty() && lost_frames < 2) {
      ++lost_frames;
      return true;
    }
    return false;
  });
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  EXPECT_EQ(atem.super_source_count(), 2);
  EXPECT_EQ(atem.inputs().size(), 110u);
  const auto start = *atem.boxes(0);
  ASSERT_TRUE(atem.apply_frame(0, frame(start, 7)).ok());
  ASSERT_TRUE(eventually([&] {
    const auto now = atem.boxes(0);
    return now && (*now)[2] == frame(start, 7)[2].state;
  }));
  EXPECT_EQ(lost_frames, 2);
  const auto [frames, retransmits] = fake.with_core([](auto& c) { return std::pair(c.frames.size(), c.retransmits_received); });
  EXPECT_EQ(frames, 1u);
  EXPECT_GE(retransmits, 1);
  EXPECT_TRUE(connected(atem));
}

TEST(AtemSwitcherUdp, LostFramePacketIsResentSoonEvenWhileTheLinkIsQuiet) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  std::atomic<bool> dropped{false};
  fake.set_drop_incoming([&](const Bytes& d, int) {
    const auto p = parse_packet(d);
    if (dropped || !p || !p->header.has(flags::kReliable) || p->payload.empty()) return false;
    return dropped = true;
  });
  // Keep-alives far apart, so that nothing but the resend timer can bring the frame back early.
  SessionTimings timings;
  timings.keep_alive = 4s;
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink(), timings);
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  const auto start = *atem.boxes(0);
  // Let the last acks of the dump go, so that the switcher's thread settles into its long wait.
  std::this_thread::sleep_for(100ms);
  const auto sent_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(atem.apply_frame(0, frame(start, 3)).ok());
  ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.frames.size(); }) == 1u; }));
  EXPECT_TRUE(dropped);
  // The resend is due ~60 ms after the frame; the thread's longest sleep is a second.
  const auto arrived = fake.with_core([](auto& c) { return c.frames.front().at; });
  EXPECT_LT(arrived - sent_at, 500ms);
}

TEST(AtemSwitcherUdp, ReorderedDumpPacketsStillBuildTheWholeState) {
  FakeSwitcher fake("tvs-4k8-v9.3.data");
  // Pair by pair through the dump, each datagram goes out after the one that follows it.
  fake.set_hold_outgoing([](const Bytes&, int n) { return n >= 2 && n < 30 && n % 2 == 0; });
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  EXPECT_EQ(atem.super_source_count(), 1);
  EXPECT_EQ(atem.inputs().size(), 35u);
  EXPECT_TRUE(atem.boxes(0).has_value());
}

// How long the fake has sent nothing, or since it last acked one of the client's packets.
std::chrono::steady_clock::duration quiet_for(FakeSwitcher& fake) {
  const auto last = fake.with_core([](auto& c) { return c.last_emitted_at; });
  return last ? std::chrono::steady_clock::now() - *last : std::chrono::steady_clock::duration::zero();
}

TEST(AtemSwitcherUdp, ShortSilenceKeepsTheSessionLongerSilenceStartsANewOneFromANewPort) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ListenerLog log;
  log.attach(atem);
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  const auto hellos = [&] { return fake.with_core([](auto& c) { return c.hellos_received; }); };
  ASSERT_EQ(hellos(), 1);

  // 3 s in which the switcher says nothing and takes nothing in: our pings are resent all along,
  // and the session survives.
  fake.with_core([](auto& c) { return c.silent = true; });
  ASSERT_TRUE(eventually([&] { return quiet_for(fake) >= 3s; }, 10s));
  EXPECT_TRUE(connected(atem));
  EXPECT_EQ(hellos(), 1);
  const int pings = fake.with_core([](auto& c) { return c.pings_received; });
  fake.with_core([](auto& c) { return c.silent = false; });
  ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.pings_received; }) > pings; }));
  EXPECT_TRUE(connected(atem));
  EXPECT_EQ(fake.with_core([](auto& c) { return c.handshakes; }), 1);

  // Past 5 s the switcher is lost: shown so within 5.5 s of its last word, and given up.
  fake.with_core([](auto& c) { return c.silent = true; });
  ASSERT_TRUE(eventually([&] { return atem.status().connection == "connecting"; }, 10s));
  const auto lost_after = quiet_for(fake);
  EXPECT_GE(lost_after, 4900ms);
  EXPECT_LE(lost_after, 5500ms);
  EXPECT_EQ(atem.status().connected_host, std::nullopt);
  EXPECT_EQ(atem.super_source_count(), 0);
  const auto refused = atem.apply_frame(0, frame(SuperSourceBoxes{}, 1));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "The ATEM switcher is not connected.");
  ASSERT_TRUE(eventually([&] { return quiet_for(fake) >= 6s; }, 10s));
  fake.with_core([](auto& c) { return c.silent = false; });
  ASSERT_TRUE(eventually([&] { return connected(atem); }, 5s));
  EXPECT_EQ(atem.super_source_count(), 2);
  EXPECT_EQ(fake.with_core([](auto& c) { return c.handshakes; }), 2);
  // The new session's hellos all come from one port, not the old session's.
  const auto ports = fake.hello_ports();
  ASSERT_GE(ports.size(), 2u);
  EXPECT_NE(ports.back(), ports.front());
  EXPECT_TRUE(std::all_of(ports.begin() + 1, ports.end(), [&](std::uint16_t p) { return p == ports.back(); }));
  // The listener hears of a change just after the status shows it.
  EXPECT_TRUE(eventually([&] { return log.connections().size() >= 3; }));
  EXPECT_EQ(log.connections(), (std::vector<std::string>{"connected", "connecting", "connected"}));
  EXPECT_NE(reports.text().find("Lost the connection to the ATEM at 127.0.0.1: nothing heard from the switcher for 5 s"),
            std::string::npos)
      << reports.text();
}

TEST(AtemSwitcherUdp, ASwitcherThatPingsButNeverAcksIsShownNotConnectedWithinFiveAndAHalfSeconds) {
  FakeSwitcher fake("mini-extreme-v8.6.data");
  fake.with_core([](auto& c) { return c.ping_every = 200ms; });
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ListenerLog log;
  log.attach(atem);
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  // Our first ping is acked, so that the clock below starts from a known ack.
  ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.pings_received; }) >= 1; }));
  fake.with_core([](auto& c) { return c.ack_client = false; });
  // The switcher takes the new session at once, so "connecting" may last only a moment: the
  // listener hears it all the same.
  ASSERT_TRUE(eventually([&] { return log.first("connecting").has_value(); }, 10s));
  const auto last_ack = *fake.with_core([](auto& c) { return c.last_ack_at; });
  const auto shown_after = *log.first("connecting") - last_ack;
  EXPECT_GE(shown_after, 4900ms);
  EXPECT_LE(shown_after, 5500ms);
  // It talked all along: only the missing acks ended the session.
  EXPECT_LT(quiet_for(fake), 1s);
  // The goodbye is on its way when the listener hears of the loss; the fake takes it a moment later.
  EXPECT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.closes_received; }) == 1; }));
  EXPECT_NE(reports.text().find("the switcher acknowledged none of our packets for 5 s"), std::string::npos)
      << reports.text();
}

TEST(AtemSwitcherUdp, AClosingRequestIsAnsweredAndTheNewSessionUsesANewPort) {
  FakeSwitcher fake("mini-extreme-v8.6.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ListenerLog log;
  log.attach(atem);
  ASSERT_TRUE(eventually([&] { return connected(atem); }));
  fake.with_core([](auto& c) {
    c.ask_restart(std::chrono::steady_clock::now());
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.handshakes; }) == 2 && connected(atem); }));
  EXPECT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.close_answers_received; }) == 1; }));
  const auto ports = fake.hello_ports();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_TRUE(eventually([&] { return log.connections().size() >= 3; }));
  EXPECT_EQ(log.connections(), (std::vector<std::string>{"connected", "connecting", "connected"}));
}

TEST(AtemSwitcherUdp, EndingTheConnectionSaysGoodbyeToTheSwitcher) {
  FakeSwitcher fake("mini-extreme-v8.6.data");
  testing::ReportLog reports;
  {
    AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
    ASSERT_TRUE(eventually([&] { return connected(atem); }));
    EXPECT_EQ(fake.with_core([](auto& c) { return c.closes_received; }), 0);
  }
  EXPECT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.closes_received; }) == 1; }));
  EXPECT_EQ(fake.with_core([](auto& c) { return c.hellos_received; }), 1);
}

TEST(AtemSwitcherUdp, NoFreeSlotIsSaidInWordsToTheReporter) {
  FakeSwitcher fake("mini-v8.1.data");
  fake.with_core([](auto& c) { return c.hello_status = 0x03; });
  testing::ReportLog reports;
  {
    AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
    ASSERT_TRUE(eventually([&] { return fake.with_core([](auto& c) { return c.hellos_received; }) >= 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(atem.status().connection, "connecting");
  }
  const std::string err = reports.text();
  EXPECT_NE(err.find("The ATEM at 127.0.0.1 refused the connection: no free connection slot."), std::string::npos) << err;
}

TEST(AtemSwitcherUdp, FactoryTakesThePortFromTheEnvironment) {
  FakeSwitcher fake("mini-extreme-v8.6.data");
  const std::string port = std::to_string(fake.port());
  testing::ReportLog reports;
  ASSERT_EQ(setenv(kAtemPortVariable, port.c_str(), 1), 0);
  EXPECT_EQ(atem_port_from_environment(reports.sink()), fake.port());
  auto atem = make_atem_switcher("127.0.0.1", reports.sink());
  ASSERT_TRUE(eventually([&] { return connected(*atem); }));
  EXPECT_EQ(atem->super_source_count(), 1);
  struct Case {
    const char* value;
    std::uint16_t port;
  } cases[] = {
      {"", 9910},
      {"abc", 9910},
      {"0", 9910},
      {"65536", 9910},
      {"12x", 9910},
      {"9911", 9911},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setenv(kAtemPortVariable, c.value, 1);
    EXPECT_EQ(atem_port_from_environment(reports.sink()), c.port);
  }
  unsetenv(kAtemPortVariable);
  EXPECT_EQ(atem_port_from_environment(reports.sink()), 9910);
  EXPECT_NE(reports.text().find("Ignoring ORVANTA_ATEM_PORT=\"abc\": not a port number; using 9910."), std::string::npos)
      << reports.text();
}

TEST(AtemSwitcherUdp, AnUnresolvableHostKeepsConnectingAndSaysWhy) {
  testing::ReportLog reports;
  {
    AtemSwitcher atem("no-such-host.invalid", 9910, reports.sink());
    const std::string reason = "Could not connect to the ATEM at no-such-host.invalid: cannot resolve";
    // The lookup may take its time on a busy machine: wait for its report, not for a set time.
    EXPECT_TRUE(eventually([&] { return reports.text().find(reason) != std::string::npos; }, 10s)) << reports.text();
    EXPECT_EQ(atem.status().connection, "connecting");
    EXPECT_EQ(atem.super_source_count(), 0);
  }
}

}  // namespace
}  // namespace orvanta::daemon::atem
