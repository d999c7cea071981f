// Whether the frames handed to an engine have reached the switcher: the client's account on the
// simulated link, and the real AtemSwitcher's wait against the fake switcher on loopback.
#include <gtest/gtest.h>

#include <functional>

#include "fake_switcher.h"
#include "link_harness.h"
#include "report_log.h"
#include "switcher/atem/atem_switcher.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::FakeSwitcher;
using testing::LinkHarness;

BoxState shifted(BoxState b, int dx) {
  b.x += dx;
  return b;
}

bool carries_frame(const Bytes& d) {
  const auto p = parse_packet(d);
  return p && p->header.has(flags::kReliable) && !p->payload.empty();
}

TEST(AtemClientDelivery, FollowsTheAcksEngineByEngine) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Delivered);
  EXPECT_EQ(h.client.frame_delivery(1), FrameDelivery::Delivered);

  const BoxState a = (*h.client.model().boxes(0))[0];
  ASSERT_TRUE(h.client.submit_frame(0, {{0, shifted(a, 10)}}, h.now).ok());
  // The second waits behind the first's ack: still on its way, not yet in any packet.
  ASSERT_TRUE(h.client.submit_frame(0, {{0, shifted(a, 20)}}, h.now).ok());
  EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Waiting);
  EXPECT_EQ(h.client.frame_delivery(1), FrameDelivery::Delivered);
  h.pump();
  EXPECT_EQ(h.fake.frames.size(), 2u);
  EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Delivered);

  // A frame that changes nothing sends nothing and has nothing to wait for.
  ASSERT_TRUE(h.client.submit_frame(0, {{0, shifted(a, 20)}}, h.now).ok());
  EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Delivered);
}

TEST(AtemClientDelivery, FramesTheConnectionTookWithItAreLostUntilTheNextFrame) {
  struct Case {
    const char* what;
    bool second_frame_queued;                    // one more frame waits behind the unacked one
    std::function<void(LinkHarness&)> end_link;  // the frame packets are never acked
  } cases[] = {
      {"the switcher falls silent", false,
       [](LinkHarness& h) {
         h.fake.silent = true;
         h.advance(5100ms, 10ms);
         h.fake.silent = false;
       }},
      {"the switcher asks for a restart", false, [](LinkHarness& h) { h.fake.ask_restart(h.now); }},
      {"a frame queued behind the unacked one", true, [](LinkHarness& h) { h.fake.ask_restart(h.now); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkHarness h("constellation-v8.2.3.data");
    ASSERT_TRUE(h.connect());
    h.drop_to_fake = [](const Bytes& d, int) { return carries_frame(d); };
    const BoxState a = (*h.client.model().boxes(1))[2];
    ASSERT_TRUE(h.client.submit_frame(1, {{2, shifted(a, 10)}}, h.now).ok());
    if (c.second_frame_queued) {
      ASSERT_TRUE(h.client.submit_frame(1, {{2, shifted(a, 20)}}, h.now).ok());
    }
    h.pump();
    ASSERT_EQ(h.client.frame_delivery(1), FrameDelivery::Waiting);
    c.end_link(h);
    h.drop_to_fake = nullptr;
    h.advance(1500ms, 10ms);
    ASSERT_TRUE(h.client.connected());
    // Even after the reconnect: a waiter that looks only now must still hear of the loss.
    EXPECT_EQ(h.client.frame_delivery(1), FrameDelivery::Lost);
    EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Delivered);
    EXPECT_TRUE(h.fake.frames.empty());

    const BoxState fresh = (*h.client.model().boxes(1))[2];
    ASSERT_TRUE(h.client.submit_frame(1, {{2, shifted(fresh, 30)}}, h.now).ok());
    EXPECT_EQ(h.client.frame_delivery(1), FrameDelivery::Waiting);
    h.pump();
    EXPECT_EQ(h.client.frame_delivery(1), FrameDelivery::Delivered);
  }
}

TEST(AtemClientDelivery, AFrameAckedBeforeTheConnectionEndsStaysDelivered) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const BoxState a = (*h.client.model().boxes(0))[3];
  ASSERT_TRUE(h.client.submit_frame(0, {{3, shifted(a, 10)}}, h.now).ok());
  h.pump();
  ASSERT_EQ(h.fake.frames.size(), 1u);
  h.fake.ask_restart(h.now);
  h.pump();
  EXPECT_EQ(h.client.frame_delivery(0), FrameDelivery::Delivered);
}

// Frame i of a move of box 1 of engine 0.
FrameChanges step(const SuperSourceBoxes& start, int i) { return {{0, shifted(start[0], 10 * i)}}; }

TEST(AtemSwitcherDelivery, WaitEndsWhenTheSwitcherAcksTheLastFrame) {
  FakeSwitcher fake("constellation-v8.2.3.data");
  testing::ReportLog reports;
  AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
  ASSERT_TRUE(eventually([&] { return atem.status().connection == "connected"; }));
  const auto start = *atem.boxes(0);
  const int last_x = start[0].x + 30;
  fake.with_core([&](auto& c) {
    c.is_last_frame = [last_x](const testing::FakeSwitcherCore& core) { return core.boxes().at({0, 0}).x == last_x; };
    c.last_frame_ack_delay = 300ms;
    return 0;
  });
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(atem.apply_frame(0, step(start, i)).ok());
  const auto waited = atem.wait_frames_delivered(0, std::chrono::steady_clock::now() + 3s);
  const auto returned_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(waited.ok()) << waited.error();
  const auto acked_at = fake.with_core([](auto& c) { return c.last_frame_acked_at; });
  ASSERT_TRUE(acked_at.has_value()) << "the wait ended before the switcher acked the last frame";
  EXPECT_GE(returned_at, *acked_at);
  // Nothing new handed in: nothing to wait for.
  EXPECT_TRUE(atem.wait_frames_delivered(0, std::chrono::steady_clock::now()).ok());
  EXPECT_TRUE(atem.wait_frames_delivered(1, std::chrono::steady_clock::now()).ok());
}

TEST(AtemSwitcherDelivery, WaitFailsWhenTheLinkDropsOrTheDeadlinePasses) {
  struct Case {
    const char* what;
    bool silent_after_last_frame;
    std::chrono::milliseconds ack_delay;
    std::chrono::milliseconds limit;
    const char* message;
  } cases[] = {
      // The session is given up after 5 s of silence; the deadline lies well past that, so the loss is
      // what ends the wait even on a busy machine.
      {"the switcher falls silent before acking", true, 0ms, 20s,
       "The connection to the ATEM switcher dropped before it confirmed the last frame."},
      {"the ack comes after the deadline", false, 800ms, 150ms, "The ATEM switcher did not confirm the last frame in time."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSwitcher fake("constellation-v8.2.3.data");
    testing::ReportLog reports;
    AtemSwitcher atem("127.0.0.1", fake.port(), reports.sink());
    ASSERT_TRUE(eventually([&] { return atem.status().connection == "connected"; }));
    const auto start = *atem.boxes(0);
    fake.with_core([&](auto& core) {
      core.is_last_frame = [](const testing::FakeSwitcherCore&) { return true; };
      core.silent_after_last_frame = c.silent_after_last_frame;
      core.last_frame_ack_delay = c.ack_delay;
      return 0;
    });
    ASSERT_TRUE(atem.apply_frame(0, step(start, 1)).ok());
    const auto waited = atem.wait_frames_delivered(0, std::chrono::steady_clock::now() + c.limit);
    ASSERT_FALSE(waited.ok());
    EXPECT_EQ(waited.error(), c.message);
    EXPECT_EQ(fake.with_core([](auto& core) { return core.frames.size(); }), 1u);
  }
}

}  // namespace
}  // namespace orvanta::daemon::atem
