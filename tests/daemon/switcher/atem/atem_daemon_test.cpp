// The real orvanta-daemon connected to the fake switcher on loopback, through its HTTP interface.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "daemon_process.h"
#include "fake_switcher.h"
#include "http_client.h"
#include "layouts.h"
#include "switcher/atem/atem_switcher.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;
using orvanta::testing::DaemonOptions;
using orvanta::testing::DaemonProcess;
using orvanta::testing::HttpClient;
using orvanta::testing::OJson;
using testing::eventually;
using testing::FakeSwitcher;

// Puts three parties together: a fake switcher loaded from a dump and living in the test process,
// the daemon as a process of its own, and an HTTP client. A test calls start(), may adjust the
// fake through with_core(), and calls connect_and_wait() when it needs a live session. Requests go
// in over HTTP, while the packets, counters and boxes that result are read from the fake, so a
// recall is checked at both ends.
class AtemThroughTheDaemon : public ::testing::Test {
 protected:
  // The fake comes first because its port has to be in the daemon's environment before the daemon
  // starts; the client comes last because it needs the daemon's port. It returns void, as the
  // ASSERT_ macros require.
  void start(const std::string& dump) {
    fake_ = std::make_unique<FakeSwitcher>(dump);
    DaemonOptions options;
    options.extra_env[kAtemPortVariable] = std::to_string(fake_->port());
    daemon_ = std::make_unique<DaemonProcess>(options);
    ASSERT_TRUE(daemon_->start()) << daemon_->stderr_text();
    api_ = std::make_unique<HttpClient>(daemon_->port());
  }

  // Connecting has two stages. The POST only sets the target, so its answer already reads mode
  // "connected"; the session itself comes up later and shows as connection "connected" in the
  // status, hence the polling. Tests that touch switcher state rely on the second stage.
  void connect_and_wait() {
    const auto answer = api_->post("/api/v1/connection", OJson{{"host", "127.0.0.1"}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.json()["mode"], "connected");
    ASSERT_TRUE(eventually([&] { return status()["connection"] == "connected"; })) << status().dump();
  }

  OJson status() { return api_->get("/api/v1/status").json(); }

  // `engine` counts from 0 and travels as superSourceId, which picks the SuperSource; the layout's
  // own id stays 0. The move ends on the layout, not on the motion record's live poses: box 1
  // finishes at size 1000 although its live pose there says 400.
  OJson recall_body(int engine, int source, int duration_ms) {
    return OJson{{"presetId", "p1"}, {"live", true}, {"superSource", orvanta::testing::full_screen_layout(source)}, {"motion", orvanta::testing::uniform_motion(duration_ms)}, {"superSourceId", engine}};
  }

  // Members are destroyed in reverse order, so the client goes first, then the daemon, and the
  // fake outlives the daemon that talks to it.
  std::unique_ptr<FakeSwitcher> fake_;
  std::unique_ptr<DaemonProcess> daemon_;
  std::unique_ptr<HttpClient> api_;
};

TEST_F(AtemThroughTheDaemon, ConnectsAndServesTheConstellationState) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  const OJson s = status();
  EXPECT_EQ(s["mode"], "connected");
  EXPECT_EQ(s["productIdentifier"], "ATEM Constellation 8K");
  EXPECT_EQ(s["connectedHost"], "127.0.0.1");
  const OJson state = api_->get("/api/v1/state").json();
  EXPECT_EQ(state["protocolVersion"], "2.30");
  EXPECT_EQ(state["modelId"], 11);
  ASSERT_EQ(state["superSources"].size(), 2u) << state.dump();
  for (int engine = 0; engine < 2; ++engine) {
    const auto& ss = state["superSources"][engine];
    EXPECT_EQ(ss["id"], engine);
    ASSERT_EQ(ss["boxes"].size(), 4u);
    for (const auto& box : ss["boxes"]) {
      EXPECT_EQ(box["cropped"], false) << box.dump();
      EXPECT_EQ(box["switcherCrop"], (OJson{{"top", 0}, {"right", 0}, {"bottom", 0}, {"left", 0}})) << box.dump();
    }
    EXPECT_EQ(ss["boxes"][0]["x"], -800);
    EXPECT_EQ(ss["boxes"][0]["y"], 450);
    EXPECT_EQ(ss["boxes"][3]["x"], 800);
    EXPECT_EQ(ss["boxes"][3]["y"], -450);
  }
  EXPECT_EQ(state["inputs"].size(), 110u);
  // The checks on input 6000 sit inside an if, so without this flag a list that lacks the input
  // would pass unnoticed.
  bool found = false;
  for (const auto& input : state["inputs"])
    if (input["id"] == 6000) {
      found = true;
      EXPECT_EQ(input["longName"], "SuperSource 1");
      EXPECT_EQ(input["shortName"], "SS1");
    }
  EXPECT_TRUE(found);
}

TEST_F(AtemThroughTheDaemon, StateShowsTheSwitchersOwnCropBesideTheServices) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  struct Case {
    int box;
    bool cropped;
    OJson service_crop;
  } cases[] = {
      // Crop values held while cropping is off: the service's crop reads 0, the switcher's keeps them.
      {1, false, {{"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}}},
      {2, true, {{"cropTop", 1000}, {"cropRight", 4000}, {"cropBottom", 2000}, {"cropLeft", 3000}}},
  };
  for (const auto& c : cases) {
    fake_->with_core([&](auto& core) {
      // The last four numbers are top, bottom, left and right, not the clockwise order of the
      // JSON. So 1000, 2000, 3000, 4000 must come back as top 1000, right 4000, bottom 2000, left
      // 3000; four different values make a swapped pair show up.
      core.set_box(0, c.box, WireBox{true, 3, 100, 200, 500, c.cropped, 1000, 2000, 3000, 4000},
                   std::chrono::steady_clock::now());
      return 0;
    });
  }
  const auto box = [&](int b) { return api_->get("/api/v1/state").json()["superSources"][0]["boxes"][b]; };
  // The daemon learns of the change over the network, so both boxes are awaited by their new x
  // before the crops are compared. Reading at once could still show the dump's boxes.
  ASSERT_TRUE(eventually([&] { return box(1)["x"] == 100 && box(2)["x"] == 100; })) << box(1).dump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const OJson b = box(c.box);
    EXPECT_EQ(b["cropped"], c.cropped) << b.dump();
    EXPECT_EQ(b["switcherCrop"], (OJson{{"top", 1000}, {"right", 4000}, {"bottom", 2000}, {"left", 3000}})) << b.dump();
    for (const auto& [member, value] : c.service_crop.items()) EXPECT_EQ(b[member], value) << member;
    EXPECT_EQ(b["source"], 3);
    EXPECT_EQ(b["enabled"], true);
  }
}

// The cases run against one daemon and their order matters: the last one ends the process, so a
// case added after it could not connect again.
TEST_F(AtemThroughTheDaemon, LeavingTheSwitcherSaysGoodbyeEveryWay) {
  start("mini-extreme-v8.6.data");
  const auto closes = [&] { return fake_->with_core([](auto& c) { return c.closes_received; }); };
  struct Case {
    const char* what;
    std::function<void()> leave;
  } cases[] = {
      {"back to the mock", [&] { ASSERT_EQ(api_->post("/api/v1/connection", OJson{{"host", ""}}).status, 200); }},
      {"another address",
       [&] { ASSERT_EQ(api_->post("/api/v1/connection", OJson{{"host", "127.0.0.2"}}).status, 200); }},
      {"the service stops",
       [&] {
         daemon_->write_stdin("shutdown\n");
         ASSERT_TRUE(daemon_->wait_exit(3s));
       }},
  };
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    connect_and_wait();
    // The fake's count is cumulative, so it must read 0, 1 and 2 at the start of the three rounds.
    // This shows that connecting again adds no goodbye of its own and that the next increase
    // belongs to c.leave().
    EXPECT_EQ(closes(), expected);
    c.leave();
    ++expected;
    EXPECT_TRUE(eventually([&] { return closes() == expected; })) << closes();
  }
}

TEST_F(AtemThroughTheDaemon, StateListsWhatEachInputMayBeUsedFor) {
  struct Case {
    const char* dump;
    std::size_t inputs;
    // Counts the inputs whose availability lacks "superSourceBox". The Constellation dump has 110
    // inputs and 50 without, leaving 60 usable in a box; the Mini Extreme dump has 28 and 11,
    // leaving 17.
    std::size_t without_box_use;
    int example_id;
    OJson example_uses;
  };
  const Case cases[] = {
      {"constellation-v8.2.3.data", 110, 50, 4010, {"auxiliary", "multiviewer"}},  // ME 1 Key 1 Mask
      {"mini-extreme-v8.6.data", 28, 11, 8001, {"multiviewer"}},                   // Output 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    start(c.dump);
    connect_and_wait();
    const OJson inputs = api_->get("/api/v1/state").json()["inputs"];
    ASSERT_EQ(inputs.size(), c.inputs);
    std::size_t without = 0;
    for (const auto& input : inputs) {
      ASSERT_TRUE(input["availability"].is_array()) << input.dump();
      const auto& uses = input["availability"];
      if (std::find(uses.begin(), uses.end(), "superSourceBox") == uses.end()) ++without;
      if (input["id"] == c.example_id) {
        EXPECT_EQ(uses, c.example_uses) << input.dump();
      }
      // Input 1 has to be usable in a box on both models; the totals alone would not show which
      // inputs were left out.
      if (input["id"] == 1) {
        EXPECT_NE(std::find(uses.begin(), uses.end(), "superSourceBox"), uses.end()) << input.dump();
      }
    }
    EXPECT_EQ(without, c.without_box_use);
    // start() replaces the fake before it replaces the daemon. Ending the daemon here keeps it
    // from running on against a fake that is already gone in the next round.
    daemon_.reset();
  }
}

TEST_F(AtemThroughTheDaemon, ARecallWithASourceTheSwitcherRefusesSendsNothing) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  struct Case {
    int source;
    const char* says;
  };
  const Case cases[] = {
      {4010, "Box 1 cannot show input 4010 (ME 1 Key 1 Mask): the switcher does not allow it as a SuperSource box source."},
      {65535, "Box 1 cannot show input 65535: the switcher has no such input."},
  };
  for (const Case& c : cases) {
    // These recalls address engine 1, yet the message says "Box 1": the number in it is the box's
    // index plus one and has nothing to do with the engine.
    const auto answer = api_->post("/api/v1/recalls", recall_body(1, c.source, 200));
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_EQ(answer.error(), c.says);
  }
  // A box other than the first is named by its own number.
  OJson body = recall_body(0, 3, 200);
  // Index 2 in the JSON is Box 3 in the message. Only this box is changed, so the refusal must
  // come from checking beyond the first box.
  body["superSource"]["boxes"][2]["source"] = 7001;  // Clean Feed 1
  const auto third = api_->post("/api/v1/recalls", body);
  EXPECT_EQ(third.status, 400) << third.body;
  EXPECT_EQ(third.error().rfind("Box 3 cannot show input 7001", 0), 0u) << third.body;
  // This has to be read before the recall with black below, which does send frames. An empty list
  // here covers all three refusals at once.
  EXPECT_TRUE(fake_->with_core([](auto& c) { return c.frames.empty(); })) << "a refused recall sent a box command";
  // Black is always allowed; the same move with it plays, so the refusals above were the sources'.
  const auto black = api_->post("/api/v1/recalls", recall_body(1, 0, 0));
  // Engine 1, source 0 and duration 0: a recall without a timed move, which must still send at
  // least one packet.
  ASSERT_EQ(black.status, 200) << black.body;
  ASSERT_TRUE(eventually([&] { return !fake_->with_core([](auto& c) { return c.frames.empty(); }); }));
  const auto frames = fake_->with_core([](auto& c) { return c.frames; });
  for (const auto& f : frames)
    for (const auto& command : f.commands) EXPECT_NE(command.fields.source, 4010);
}

TEST_F(AtemThroughTheDaemon, RecallPlaysFramePacketsOntoTheSecondEngine) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  ASSERT_EQ(api_->put("/api/v1/settings", OJson{{"frameRateHz", 30}}).status, 200);
  const auto answer = api_->post("/api/v1/recalls", recall_body(1, 3, 400));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "completed") << answer.body;
  const OJson actions = answer.json()["plan"]["actions"];
  ASSERT_EQ(actions.size(), 4u) << answer.body;
  for (const auto& a : actions) EXPECT_TRUE(a["action"].is_string()) << answer.body;
  const auto frames = fake_->with_core([](auto& c) { return c.frames; });
  // About 12 frames at 30 Hz over 400 ms; some may merge when an ack is late, never split.
  EXPECT_GE(frames.size(), 6u);
  // 30 Hz over 400 ms gives 0.4 x 30 = 12 frames. The lower bound of 6 leaves room for merged
  // frames, and the upper bound of 14 allows two extra but would catch frames split over several
  // packets.
  EXPECT_LE(frames.size(), 14u);
  for (const auto& f : frames)
    for (const auto& c : f.commands) EXPECT_EQ(c.super_source, 1);
  ASSERT_TRUE(eventually([&] {
    const OJson box = api_->get("/api/v1/state").json()["superSources"][1]["boxes"][0];
    return box["size"] == 1000 && box["source"] == 3 && box["x"] == 0 && box["enabled"] == true;
  }));
  // Engine 0 must still have the x from the dump, so the recall on engine 1 did not spill over.
  // Checking the commands alone would not show what the daemon reports for the other engine.
  const auto engine0 = api_->get("/api/v1/state").json()["superSources"][0]["boxes"][0];
  EXPECT_EQ(engine0["x"], -800);
}

TEST_F(AtemThroughTheDaemon, RecallsStartedTogetherOnBothEnginesShareOnePacketPerFrame) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  ASSERT_EQ(api_->put("/api/v1/settings", OJson{{"frameRateHz", 30}}).status, 200);
  const int port = daemon_->port();
  // Returns a future, so both requests are in flight together. The body is built on the calling
  // thread and moved into the task with a copy of the port, and each task makes its own HttpClient
  // instead of sharing api_.
  const auto recall_on = [&](int engine, int source) {
    return std::async(std::launch::async, [port, body = recall_body(engine, source, 600)] {
      return HttpClient(port).post("/api/v1/recalls", body);
    });
  };
  auto first = recall_on(0, 2);
  auto second = recall_on(1, 3);
  const auto one = first.get();
  const auto two = second.get();
  ASSERT_EQ(one.status, 200) << one.body;
  ASSERT_EQ(two.status, 200) << two.body;
  EXPECT_EQ(one.json()["result"], "completed") << one.body;
  EXPECT_EQ(two.json()["result"], "completed") << two.body;

  const auto frames = fake_->with_core([](auto& c) { return c.frames; });
  // with[e] counts the packets that hold at least one command for engine e, and `both` those that
  // hold commands for the two. The flags are set once per packet, so several box commands for one
  // engine still count as one.
  std::size_t with[2] = {0, 0};
  std::size_t both = 0;
  for (const auto& f : frames) {
    bool has[2] = {false, false};
    for (const auto& c : f.commands) {
      // The assertion inside the loop also guards the indexing: any other engine number would
      // write outside this two-element array.
      ASSERT_TRUE(c.super_source == 0 || c.super_source == 1);
      has[c.super_source] = true;
    }
    with[0] += has[0];
    with[1] += has[1];
    both += has[0] && has[1];
  }
  // About 18 frames each at 30 Hz over 600 ms. The later request joins at the next frame, so only
  // the frames at either end may hold one engine alone; two clocks would have sent two packets a frame.
  EXPECT_GE(std::min(with[0], with[1]), 9u);
  // With 18 frames per engine and the second recall one frame late, 17 packets hold both, and 17 +
  // 2 >= 18 passes. Separate packets per engine would give both = 0, and 2 >= 18 fails.
  EXPECT_GE(both + 2, std::min(with[0], with[1])) << frames.size() << " packets";
  // The same example makes 19 packets in total, within 18 + 2; separate clocks would send about
  // 36.
  EXPECT_LE(frames.size(), std::max(with[0], with[1]) + 2);
  ASSERT_TRUE(eventually([&] {
    const OJson state = api_->get("/api/v1/state").json();
    return state["superSources"][0]["boxes"][0]["source"] == 2 && state["superSources"][1]["boxes"][0]["source"] == 3;
  }));
}

TEST_F(AtemThroughTheDaemon, MiniRefusesRecallsClearly) {
  start("mini-v8.1.data");
  connect_and_wait();
  EXPECT_EQ(status()["productIdentifier"], "ATEM Mini");
  EXPECT_TRUE(api_->get("/api/v1/state").json()["superSources"].empty());
  const auto answer = api_->post("/api/v1/recalls", recall_body(0, 2, 200));
  // Integer division accepts any 4xx status, so the test fixes the wording of the refusal and not
  // its exact code. "SuperSource 1" in the message is engine 0 of the request.
  EXPECT_EQ(answer.status / 100, 4) << answer.body;
  EXPECT_NE(answer.error().find("SuperSource 1 is not available"), std::string::npos) << answer.body;
  EXPECT_TRUE(fake_->with_core([](auto& c) { return c.frames.empty(); }));
}

TEST_F(AtemThroughTheDaemon, LostSwitcherCancelsTheRecallAndIsRetried) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  auto recall = std::async(std::launch::async, [&] {
    return HttpClient(daemon_->port()).post("/api/v1/recalls", recall_body(0, 4, 9000));
  });
  // Waits for three packets so that the recall is known to be playing when the fake falls silent.
  // Silencing it earlier could test a recall that never began.
  ASSERT_TRUE(eventually([&] { return fake_->with_core([](auto& c) { return c.frames.size(); }) >= 3u; }));
  fake_->with_core([](auto& c) { return c.silent = true; });
  // The switcher counts as lost after 5 s of silence; the move would take 9 s.
  ASSERT_EQ(recall.wait_for(7s), std::future_status::ready) << "the recall should end when the switcher is lost";
  const auto answer = recall.get();
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "cancelled") << answer.body;
  EXPECT_EQ(answer.json()["reason"], "The connection to the ATEM switcher was lost.") << answer.body;
  EXPECT_EQ(status()["connection"], "connecting");
  fake_->with_core([](auto& c) { return c.silent = false; });
  ASSERT_TRUE(eventually([&] { return status()["connection"] == "connected"; }, 5s));
  // One handshake from connect_and_wait() and one from the daemon's own retry. No second POST is
  // made, so the reconnection is the daemon's doing.
  EXPECT_EQ(fake_->with_core([](auto& c) { return c.handshakes; }), 2);
}

// The fake's test for the final frame of recall_body(engine, source, ...): box 1 full screen on the
// source, the others off.
std::function<bool(const testing::FakeSwitcherCore&)> shows_full_screen(int engine, int source) {
  return [engine, source](const testing::FakeSwitcherCore& core) {
    const WireBox& first = core.boxes().at({engine, 0});
    if (!(first.enabled && first.source == source && first.x == 0 && first.y == 0 && first.size == 1000)) return false;
    for (int b = 1; b < 4; ++b)
      if (core.boxes().at({engine, b}).enabled) return false;
    return true;
  };
}

TEST_F(AtemThroughTheDaemon, SwitcherLostBeforeAckingTheLastFrameCancelsTheRecall) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  // Set before the recall is posted: the POST returns only when the recall has ended, so there is
  // no later moment on this thread to arm the fake.
  fake_->with_core([](auto& c) {
    c.is_last_frame = shows_full_screen(0, 5);
    c.silent_after_last_frame = true;
    return 0;
  });
  const auto answer = api_->post("/api/v1/recalls", recall_body(0, 5, 300));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "cancelled") << answer.body;
  // The recall gives up on the ack before the session does.
  EXPECT_EQ(answer.json()["reason"], "The ATEM switcher did not confirm the last frame in time.") << answer.body;
  // The switcher did take the frame; only its ack never came.
  EXPECT_TRUE(fake_->with_core([](auto& c) { return c.is_last_frame(c); }));
  // The recall's answer arrives while the session may still count as up. The loss of the session
  // follows from the continuing silence, so it is awaited separately and with a longer limit.
  EXPECT_TRUE(eventually([&] { return status()["connection"] == "connecting"; }, 7s)) << status().dump();
}

TEST_F(AtemThroughTheDaemon, RecallAnswersCompletedOnlyOnceTheLastFrameIsAcked) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  fake_->with_core([](auto& c) {
    c.is_last_frame = shows_full_screen(1, 6);
    // Long enough that an answer sent at the end of the move would clearly precede the ack, yet
    // short enough that the daemon does not give up on the ack, since the result must be
    // "completed".
    c.last_frame_ack_delay = 400ms;
    return 0;
  });
  const auto answer = api_->post("/api/v1/recalls", recall_body(1, 6, 300));
  const auto answered_at = std::chrono::steady_clock::now();
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["result"], "completed") << answer.body;
  const auto acked_at = fake_->with_core([](auto& c) { return c.last_frame_acked_at; });
  ASSERT_TRUE(acked_at.has_value()) << "the recall answered before the switcher acked its last frame";
  // The fake runs in the test process, so both times come from the same steady clock and can be
  // compared directly.
  EXPECT_GT(answered_at, *acked_at);
  EXPECT_EQ(status()["connection"], "connected");
}

TEST_F(AtemThroughTheDaemon, ReadsConnectingWhileTheSwitcherIsSilent) {
  start("constellation-v8.2.3.data");
  // The fake must be silent before the address is posted, or the handshake could finish before the
  // "connecting" state is looked at.
  fake_->with_core([](auto& c) { return c.silent = true; });
  const auto answer = api_->post("/api/v1/connection", OJson{{"host", "127.0.0.1"}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  // A received hello proves that the daemon is trying to reach the fake, so "connecting" below is
  // more than the state right after the POST.
  ASSERT_TRUE(eventually([&] { return fake_->with_core([](auto& c) { return c.hellos_received; }) >= 1; }));
  const OJson s = status();
  EXPECT_EQ(s["mode"], "connected");
  EXPECT_EQ(s["connection"], "connecting");
  EXPECT_TRUE(!s.contains("productIdentifier") || s["productIdentifier"].is_null()) << s.dump();
  // Before the dump nothing is known about its engines: say so instead of calling them missing.
  const auto recall = api_->post("/api/v1/recalls", recall_body(0, 2, 200));
  // 409 sets "not yet" apart from the refusal a connected switcher without the engine gets, and
  // capture has to answer with the same words as the recall.
  EXPECT_EQ(recall.status, 409) << recall.body;
  EXPECT_EQ(recall.error(), "The switcher is not connected yet.") << recall.body;
  const auto capture = api_->post("/api/v1/presets/capture", OJson{{"name", "Early"}, {"superSourceId", 0}});
  EXPECT_EQ(capture.status, 409) << capture.body;
  EXPECT_EQ(capture.error(), "The switcher is not connected yet.") << capture.body;
  fake_->with_core([](auto& c) { return c.silent = false; });
  ASSERT_TRUE(eventually([&] { return status()["connection"] == "connected"; }));
}

TEST_F(AtemThroughTheDaemon, CaptureTakesTheSwitchersRealBoxes) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  // A copy of the boxes from before the change; box 0 of the capture is compared with it below, to
  // show that the boxes nobody moved are taken from the switcher too.
  const auto start = fake_->with_core([](auto& c) { return c.boxes(); });
  // Another panel moves a box of SuperSource 2; the capture must see it.
  fake_->with_core([](auto& c) {
    c.set_box(1, 2, WireBox{true, 5, 1234, -567, 300, true, 1000, 0, 2000, 0}, std::chrono::steady_clock::now());
    return 0;
  });
  // Capture is compared with the new values, so the daemon must have received the move first. The
  // wait makes a wrong capture mean a wrong reading, not a race.
  ASSERT_TRUE(eventually([&] { return api_->get("/api/v1/state").json()["superSources"][1]["boxes"][2]["x"] == 1234; }));
  const auto answer = api_->post("/api/v1/presets/capture", OJson{{"name", "From the ATEM"}, {"superSourceId", 1}});
  ASSERT_EQ(answer.status, 201) << answer.body;
  const OJson boxes = answer.json()["superSource"]["boxes"];
  ASSERT_EQ(boxes.size(), 4u) << answer.body;
  EXPECT_EQ(boxes[2]["x"], 1234);
  EXPECT_EQ(boxes[2]["y"], -567);
  EXPECT_EQ(boxes[2]["size"], 300);
  EXPECT_EQ(boxes[2]["source"], 5);
  EXPECT_EQ(boxes[2]["cropTop"], 1000);
  EXPECT_EQ(boxes[2]["cropLeft"], 2000);
  EXPECT_EQ(boxes[0]["x"], start.at({1, 0}).x);
  EXPECT_EQ(answer.json()["source"]["productIdentifier"], "ATEM Constellation 8K") << answer.body;
}

TEST_F(AtemThroughTheDaemon, CompanionVerificationReadsTheSwitchersBoxes) {
  start("constellation-v8.2.3.data");
  connect_and_wait();
  const auto captured = api_->post("/api/v1/presets/capture", OJson{{"name", "As on the ATEM"}, {"superSourceId", 1}});
  ASSERT_EQ(captured.status, 201) << captured.body;
  const std::string id = captured.json()["id"];
  // The lists are keyed by the engine's number as text, counted from 0, so "1" is the second
  // SuperSource. A preset absent from the list counts as not verified.
  const auto verified_on_engine_2 = [&] {
    const OJson s = api_->get("/api/v1/companion/status").json();
    for (const auto& v : s["verifiedPresetIdsBySuperSource"]["1"])
      if (v == id) return true;
    return false;
  };
  // No polling here: the preset was captured from the boxes the daemon already holds, so it must
  // match at once.
  EXPECT_TRUE(verified_on_engine_2()) << api_->get("/api/v1/companion/status").body;
  // Another panel moves an enabled box: the preset no longer shows on the switcher.
  fake_->with_core([](auto& c) {
    WireBox moved = c.boxes().at({1, 0});
    // Switched on explicitly, so that the move is one of a visible box whatever the dump holds for
    // it.
    moved.enabled = true;
    moved.x += 100;
    c.set_box(1, 0, moved, std::chrono::steady_clock::now());
    return 0;
  });
  EXPECT_TRUE(eventually([&] { return !verified_on_engine_2(); }));
}

// The address stored in the settings is connected at start, unless ORVANTA_HOST says otherwise.
TEST(AtemDaemonStart, ConnectsToTheStoredAddressUnlessTheHostVariableIsEmpty) {
  struct Case {
    const char* what;
    bool store_host;
    // Unset and empty are different cases: nullopt lets the stored address count, while an empty
    // string overrides it and leaves the daemon on the mock.
    std::optional<std::string> host_variable;
    bool connects;
  } cases[] = {
      {"stored address, variable unset", true, std::nullopt, true},
      {"stored address, variable empty", true, "", false},
      {"nothing stored, variable names the switcher", false, "127.0.0.1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSwitcher fake("mini-extreme-v8.6.data");
    orvanta::testing::TempDir folder;
    DaemonOptions options;
    options.data_dir = folder.path() / "presets";
    options.settings_path = folder.path() / "settings.json";
    options.extra_env[kAtemPortVariable] = std::to_string(fake.port());
    // Both runs use the same options and so the same settings file. The first has to exit before
    // the second starts, and the host variable is filled in only after it, so it cannot influence
    // the run that stores the address.
    if (c.store_host) {
      // A first run stores the address, as the Editor's connection settings do.
      DaemonProcess first(options);
      ASSERT_TRUE(first.start()) << first.stderr_text();
      ASSERT_EQ(HttpClient(first.port()).put("/api/v1/settings", OJson{{"atemHost", "127.0.0.1"}}).status, 200);
      first.write_stdin("shutdown\n");
      ASSERT_TRUE(first.wait_exit(std::chrono::seconds(3)));
    }
    // Taken after the first run, whose own attempts to reach the fake would otherwise be counted
    // against the second daemon.
    const int hellos_before = fake.with_core([](auto& core) { return core.hellos_received; });
    options.host = c.host_variable;
    DaemonProcess daemon(options);
    ASSERT_TRUE(daemon.start()) << daemon.stderr_text();
    HttpClient api(daemon.port());
    if (c.connects) {
      ASSERT_TRUE(eventually([&] { return api.get("/api/v1/status").json()["connection"] == "connected"; }))
          << api.get("/api/v1/status").body;
      const OJson s = api.get("/api/v1/status").json();
      EXPECT_EQ(s["mode"], "connected");
      EXPECT_EQ(s["productIdentifier"], "ATEM Mini Extreme");
      EXPECT_EQ(s["connectedHost"], "127.0.0.1");
    } else {
      // Nothing asks for the switcher; give a hello time to arrive if one were sent.
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(api.get("/api/v1/status").json()["mode"], "mock");
      EXPECT_EQ(fake.with_core([](auto& core) { return core.hellos_received; }), hellos_before);
    }
  }
}

TEST_F(AtemThroughTheDaemon, NoFreeSlotIsReportedOnStandardError) {
  start("mini-v8.1.data");
  // Has to be in place before the POST sets off the handshake. The POST still answers 200 and the
  // status only says "connecting", so the reason is looked for on standard error.
  fake_->with_core([](auto& c) { return c.hello_status = 0x03; });
  ASSERT_EQ(api_->post("/api/v1/connection", OJson{{"host", "127.0.0.1"}}).status, 200);
  ASSERT_TRUE(eventually([&] {
    return daemon_->stderr_text().find("refused the connection: no free connection slot") != std::string::npos;
  })) << daemon_->stderr_text();
  EXPECT_EQ(status()["connection"], "connecting");
}

TEST_F(AtemThroughTheDaemon, StoresAPresetsMoveInTheSwitchersPoolListsItAndRunsIt) {
  start("mini-extreme-v8.6.data");
  EXPECT_EQ(api_->get("/api/v1/switcher/macros").json()["macros"].size(), 100u) << "the mock's pool while no switcher is the target";
  connect_and_wait();
  const OJson preset = api_->post("/api/v1/presets", OJson{{"name", "Wide"}, {"superSource", orvanta::testing::full_screen_layout(3)}, {"motion", orvanta::testing::uniform_motion(200)}})
                           .json();
  const std::string path = "/api/v1/presets/" + preset["id"].get<std::string>() + "/macro";
  const auto stored = api_->post(path, OJson{{"index", 40}, {"switcherFrameRate", 50}});
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(stored.json()["name"], "Wide");
  EXPECT_EQ(stored.json()["description"], "Orvanta: Wide");
  const auto held = fake_->with_core([](testing::FakeSwitcherCore& c) { return c.macros.slots.at(40); });
  EXPECT_EQ(held.name, "Wide");
  EXPECT_FALSE(held.ops.empty());
  // The bytes stored are the GET's macro: the same op count.
  const auto file = api_->get(path + "?index=40&switcherFrameRate=50");
  // Two separate requests have to agree on the op count: the one that stored the macro and the one
  // that returns it as a file.
  EXPECT_EQ(file.header("Orvanta-Macro-Ops"), stored.header("Orvanta-Macro-Ops"));

  const OJson pool = api_->get("/api/v1/switcher/macros").json()["macros"];
  ASSERT_EQ(pool.size(), 100u);
  // Compares the whole entry, so an added or missing member fails as well. The index counts from
  // 0, while the error texts below call the same place slot 41.
  EXPECT_EQ(pool[40], (OJson{{"index", 40}, {"name", "Wide"}, {"description", "Orvanta: Wide"}, {"used", true}}));

  // The same index without "replace" must be refused, because the slot is now in use.
  const auto again = api_->post(path, OJson{{"index", 40}});
  EXPECT_EQ(again.status, 409) << again.body;
  EXPECT_NE(again.error().find("slot 41"), std::string::npos) << again.error();

  fake_->with_core([](testing::FakeSwitcherCore& c) { return c.macros.refuse_setup = transfer_error::kNotFound; });
  // "replace" gets past the 409 above, so this request reaches the switcher and meets the refusal
  // armed in the fake. That is reported as 502, and the old name read next shows that the slot
  // kept its macro.
  const auto refused = api_->post(path, OJson{{"index", 40}, {"replace", true}, {"name", "Other"}});
  EXPECT_EQ(refused.status, 502) << refused.body;
  EXPECT_NE(refused.error().find("refused to store the macro in slot 41"), std::string::npos) << refused.error();
  EXPECT_EQ(api_->get("/api/v1/switcher/macros").json()["macros"][40]["name"], "Wide");

  const auto run = api_->post("/api/v1/switcher/macros/40/run", OJson::object());
  EXPECT_EQ(run.status, 202) << run.body;
  // 202 only says the run was accepted, so the fake is polled. Comparing the whole list also
  // demands exactly one action, for index 40.
  EXPECT_TRUE(eventually([&] {
    return fake_->with_core([](testing::FakeSwitcherCore& c) { return c.macros.actions; }) ==
           std::vector<MacroAction>{{40, MacroActionKind::Run}};
  }));
}

}  // namespace
}  // namespace orvanta::daemon::atem
