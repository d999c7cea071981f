// A client against the fake switcher over an in-memory link on a simulated clock: the state each
// real dump yields, frame pacing and masks, loss, reordering, silence, restarts and hostile input.
#include <gtest/gtest.h>

#include <algorithm>

#include "link_harness.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;
using testing::LinkHarness;

// One row per dump, holding what the client must report after connecting to a fake that replays
// it. super_sources also serves as the first engine index that must not exist.
struct DumpCase {
  const char* file;
  ProtocolVersion version;
  const char* product;
  int super_sources;
  std::size_t inputs;
  // Null skips the name check for that row.
  const char* input1_long;
};

TEST(AtemClientState, EachCapturedDumpYieldsItsSwitcher) {
  const DumpCase cases[] = {
      {"constellation-v8.2.3.data", protocol::k2_30, "ATEM Constellation 8K", 2, 110, "UE 4 TLO"},
      {"mini-v8.1.data", protocol::k2_29, "ATEM Mini", 0, 14, "Camera 1"},
      {"4me4k-v7.5.2.data", protocol::k2_27, "ATEM 4 M/E Broadcast Studio 4K", 1, 67, "Camera 1"},
      {"2me-v8.1.data", protocol::k2_29, "ATEM 2 M/E Production Switcher", 1, 37, nullptr},
      {"mini-extreme-v8.6.data", protocol::k2_30, "ATEM Mini Extreme", 1, 28, nullptr},
      {"tvs-4k8-v9.3.data", protocol::k2_30, "ATEM Television Studio 4K8", 1, 35, nullptr},
  };
  // A new harness per row, so that no session, box or clock state carries over from one dump to
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LinkHarness h(c.file);
    ASSERT_TRUE(h.connect());
    const auto& m = h.client.model();
    EXPECT_EQ(m.version(), c.version);
    ASSERT_TRUE(m.product());
    EXPECT_EQ(m.product()->name, c.product);
    EXPECT_EQ(m.super_source_count(), c.super_sources);
    EXPECT_EQ(m.inputs().size(), c.inputs);
    if (c.input1_long) {
      // Kept in a local so that begin, end and the iterator found all belong to one list, which
      // outlives the checks below.
      const auto inputs = m.inputs();
      const auto it = std::find_if(inputs.begin(), inputs.end(), [](const InputName& i) { return i.id == 1; });
      ASSERT_NE(it, inputs.end());
      EXPECT_EQ(it->long_name, c.input1_long);
    }
    // Every box the dump holds arrives, and matches the fake's (the dump's) own record of it.
    for (int ss = 0; ss < c.super_sources; ++ss) {
      EXPECT_EQ(m.box_count(ss), 4);
      const auto boxes = m.boxes(ss);
      ASSERT_TRUE(boxes);
      // The fake's record is in wire form, keyed by engine and box, so it goes through
      // box_state_from_wire before the two are compared. A box missing from the record makes at()
      // throw and fails the test.
      for (int b = 0; b < 4; ++b) EXPECT_EQ((*boxes)[b], box_state_from_wire(h.fake.boxes().at({ss, b})));
    }
    // Engine indexes start at 0, so the count is one past the last: with 2 engines, 0 and 1 have
    // boxes and 2 must give nothing. For the Mini the count is 0, so this asks for the very first
    // engine.
    EXPECT_FALSE(m.boxes(c.super_sources).has_value());
    EXPECT_TRUE(h.fake.all_acked());
  }
}

TEST(AtemClientState, ConstellationBoxesAndNamesAsCaptured) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  // Index 1 is the second engine, while the input names looked up below count SuperSources from 1.
  const auto ss2 = h.client.model().boxes(1);
  ASSERT_TRUE(ss2);
  // Fields not set here stay at BoxState's defaults, and the whole box is compared, not just the
  // four values named.
  BoxState top_left;
  top_left.enabled = true;
  top_left.x = -800;
  top_left.y = 450;
  top_left.size = 500;
  EXPECT_EQ((*ss2)[0], top_left);
  const auto inputs = h.client.model().inputs();
  const auto ss1 = std::find_if(inputs.begin(), inputs.end(), [](const InputName& i) { return i.id == 6000; });
  ASSERT_NE(ss1, inputs.end());
  EXPECT_EQ(ss1->long_name, "SuperSource 1");
  EXPECT_EQ(ss1->short_name, "SS1");
}

// Works on its own copy, so the caller's box stays as it was and all fields but x and y keep their
// values. A mask for the result can then hold position bits alone, and an axis that already had
// the new value adds no bit.
BoxState moved(BoxState b, int x, int y) {
  b.x = x;
  b.y = y;
  return b;
}

TEST(AtemClientFrames, OnePacketPerFrameWithMaskBitsForChangedFieldsOnly) {
  for (const char* dump : {"constellation-v8.2.3.data", "4me4k-v7.5.2.data"}) {
    SCOPED_TRACE(dump);
    LinkHarness h(dump);
    ASSERT_TRUE(h.connect());
    const BoxState start = (*h.client.model().boxes(0))[0];
    // Built from start, not from the moved box, so the second frame both adds the crop and takes x
    // and y back.
    BoxState b1 = start;
    b1.crop_left = 4000;
    const BoxState b2 = moved((*h.client.model().boxes(0))[2], 10, -20);
    ASSERT_TRUE(h.client.submit_frame(0, {{0, moved(start, 100, 200)}, {2, b2}}, h.now).ok());
    // The first frame has to be delivered and acked before the second is submitted. Otherwise the
    // second would wait behind it, and the masks would no longer show one step each.
    h.pump();
    ASSERT_TRUE(h.client.submit_frame(0, {{0, b1}}, h.now).ok());
    h.pump();
    ASSERT_EQ(h.fake.frames.size(), 2u);
    const auto& f1 = h.fake.frames[0].commands;
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(f1[0].box, 0);
    EXPECT_EQ(f1[0].mask, box_mask::kX | box_mask::kY);
    EXPECT_EQ(f1[0].fields.x, 100);
    EXPECT_EQ(f1[0].fields.y, 200);
    EXPECT_EQ(f1[1].box, 2);
    EXPECT_EQ(f1[1].mask, box_mask::kX | box_mask::kY);
    // Back to the start position, now with a crop: the cropped flag goes on with it.
    const auto& f2 = h.fake.frames[1].commands;
    // Box 2 was not named in the second frame, so it is not sent again; the model check at the end
    // shows that it kept its position.
    ASSERT_EQ(f2.size(), 1u);
    // The mask is relative to the first frame's 100, 200 and not to the dump, so x and y count as
    // changed although they return to their captured values.
    EXPECT_EQ(f2[0].mask, box_mask::kX | box_mask::kY | box_mask::kCropped | box_mask::kCropLeft);
    EXPECT_TRUE(f2[0].fields.cropped);
    EXPECT_EQ(f2[0].fields.crop_left, 4000);
    h.advance(50ms);
    EXPECT_EQ((*h.client.model().boxes(0))[0], b1);
    EXPECT_EQ((*h.client.model().boxes(0))[2], b2);
  }
}

TEST(AtemClientFrames, SecondEngineIsAddressedOnTheConstellation) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const BoxState b = moved((*h.client.model().boxes(1))[3], -1234, 567);
  ASSERT_TRUE(h.client.submit_frame(1, {{3, b}}, h.now).ok());
  h.advance(20ms);
  ASSERT_EQ(h.fake.frames.size(), 1u);
  EXPECT_EQ(h.fake.frames[0].commands[0].super_source, 1);
  EXPECT_EQ(h.fake.frames[0].commands[0].box, 3);
  EXPECT_EQ((*h.client.model().boxes(1))[3], b);
  // The same box of the first engine still has its captured x, so the move did not reach the wrong
  // engine.
  EXPECT_EQ((*h.client.model().boxes(0))[3].x, 800);
}

TEST(AtemClientFrames, EnginesShareOnePacketPerFrame) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const BoxState a = (*h.client.model().boxes(0))[0];
  const BoxState b = (*h.client.model().boxes(1))[0];
  // Lists the engine of every command without removing duplicates, so a result of {0, 1} also
  // shows that each engine contributed exactly one command.
  const auto engines_of = [](const testing::ReceivedFrame& f) {
    std::vector<int> engines;
    for (const auto& c : f.commands) engines.push_back(c.super_source);
    return engines;
  };

  // Held, as the recalls of one tick are handed in: both engines leave in one packet on release.
  h.client.hold_frames();
  // Submitting succeeds while held: holding delays the packet and does not refuse the frame.
  ASSERT_TRUE(h.client.submit_frame(0, {{0, moved(a, 1, 0)}}, h.now).ok());
  ASSERT_TRUE(h.client.submit_frame(1, {{0, moved(b, 2, 0)}}, h.now).ok());
  EXPECT_TRUE(h.client.take_outgoing().empty()) << "nothing leaves while held";
  h.client.release_frames(h.now);
  h.pump();
  ASSERT_EQ(h.fake.frames.size(), 1u);
  EXPECT_EQ(engines_of(h.fake.frames[0]), (std::vector<int>{0, 1}));

  // Unheld, a second engine's frame waits for the first engine's packet, then travels with the
  // first engine's next frame: one frame in flight for the whole switcher.
  ASSERT_TRUE(h.client.submit_frame(0, {{0, moved(a, 3, 0)}}, h.now).ok());
  ASSERT_TRUE(h.client.submit_frame(1, {{0, moved(b, 4, 0)}}, h.now).ok());
  ASSERT_TRUE(h.client.submit_frame(0, {{0, moved(a, 5, 0)}}, h.now).ok());
  // Taking the packet here keeps it from the fake, which makes it a lost packet. The single entry
  // shows that neither of the later two frames was sent behind it.
  EXPECT_EQ(h.client.take_outgoing().size(), 1u);
  EXPECT_TRUE(h.client.frames_outstanding());
  h.advance(200ms);  // the packet taken above is resent, acked, and the rest follows
  ASSERT_EQ(h.fake.frames.size(), 3u);
  EXPECT_EQ(engines_of(h.fake.frames[1]), (std::vector<int>{0}));
  // Engine 0 comes first although engine 1's frame had been waiting longer. The packet carries x 5
  // for engine 0 and the waiting x 4 for engine 1.
  EXPECT_EQ(engines_of(h.fake.frames[2]), (std::vector<int>{0, 1}));
  EXPECT_EQ(h.fake.frames[2].commands[0].fields.x, 5);
  EXPECT_EQ(h.fake.frames[2].commands[1].fields.x, 4);
  EXPECT_FALSE(h.client.frames_outstanding());
}

TEST(AtemFramePayload, SplitsOnlyWhatDoesNotFitAtCommandBoundaries) {
  Bytes payload;
  // The remainder keeps the box index within 0 to 3, so the fifth command addresses box 0 again.
  // Commands for the same box must stay separate and in order.
  for (int i = 0; i < 5; ++i) encode_box_command(payload, BoxCommand{box_mask::kX, 0, i % 4, WireBox{}}, protocol::k2_30);
  ASSERT_EQ(payload.size(), 5 * 32u);
  struct Case {
    std::size_t limit;
    std::vector<std::size_t> pieces;  // commands per piece
  };
  // With 32 bytes per command, 160 just holds all five. At 159 the fifth no longer fits, so the
  // first piece ends after four commands, at 128 bytes, and one command is left over. At 32 every
  // command travels alone.
  const Case cases[] = {{1404, {5}}, {160, {5}}, {159, {4, 1}}, {64, {2, 2, 1}}, {32, {1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const auto pieces = split_at_commands(payload, c.limit);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    Bytes joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // Parsing each piece by itself shows that it starts and ends on a command boundary; the
      // sizes alone would not.
      EXPECT_EQ(split_commands(pieces[i]).size(), c.pieces[i]);
      EXPECT_LE(pieces[i].size(), c.limit);
      joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    }
    EXPECT_EQ(joined, payload) << "the pieces are the payload, in order";
  }
}

TEST(AtemClientFrames, OneEngineFrameHoldsBothItsBoxesInOnePacket) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const auto start = *h.client.model().boxes(1);
  FrameChanges all;
  // Every box gets a new position, because a box without a change would add no command and the
  // packet would hold fewer than four.
  for (int i = 0; i < 4; ++i) all.push_back({i, moved(start[i], 11 * i, 7)});
  ASSERT_TRUE(h.client.submit_frame(1, all, h.now).ok());
  // The packet is read straight from the client's queue, before the fake sees it, so its exact
  // size can be checked: one header and four commands of 32 bytes.
  const auto out = h.client.take_outgoing();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), kHeaderSize + 4 * 32);
  const auto commands = split_commands(parse_packet(out[0])->payload);
  ASSERT_EQ(commands.size(), 4u);
  for (const auto& c : commands) EXPECT_EQ(c.name, "CSBP");
}

TEST(AtemClientFrames, UnchangedFrameSendsNothing) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const auto boxes = *h.client.model().boxes(0);
  // A frame that changes nothing is still accepted, so ok() does not mean that a packet will
  // follow.
  ASSERT_TRUE(h.client.submit_frame(0, {{0, boxes[0]}, {1, boxes[1]}}, h.now).ok());
  h.advance(20ms);
  EXPECT_TRUE(h.fake.frames.empty());
}

TEST(AtemClientFrames, FramesWaitingForAnAckMergeAndTheLatestWins) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  const BoxState start = (*h.client.model().boxes(0))[1];
  // Four frames before the switcher can answer: the first goes out, the middle ones are stale.
  for (int i = 1; i <= 4; ++i) {
    BoxState b = moved(start, 100 * i, 0);
    if (i == 4) b.size = 700;
    // There is no pump inside the loop, so no ack can arrive between the submits and frames 2 to 4
    // pile up behind the first.
    ASSERT_TRUE(h.client.submit_frame(0, {{1, b}}, h.now).ok());
  }
  h.pump();
  h.advance(20ms);
  ASSERT_EQ(h.fake.frames.size(), 2u);
  EXPECT_EQ(h.fake.frames[0].commands[0].fields.x, 100);
  EXPECT_EQ(h.fake.frames[1].commands[0].fields.x, 400);
  // The merged frame is compared with the one sent before it: x went from 100 to 400 and the size
  // changed, while y was 0 in both and gets no bit.
  EXPECT_EQ(h.fake.frames[1].commands[0].mask, box_mask::kX | box_mask::kSize);
  EXPECT_EQ((*h.client.model().boxes(0))[1].x, 400);
  EXPECT_FALSE(h.client.frames_outstanding());
}

// Messages count from 1 where the arguments count from 0: engine 1 is reported as SuperSource 2,
// and box 4 as box 5.
TEST(AtemClientFrames, RefusedWhereTheSwitcherCannotTakeThem) {
  struct Case {
    const char* dump;
    int engine;
    int box;
    const char* message;
  } cases[] = {
      {"mini-v8.1.data", 0, 0, "ATEM Mini has no SuperSource."},
      {"4me4k-v7.5.2.data", 1, 0, "The switcher has no SuperSource 2."},
      {"constellation-v8.2.3.data", 2, 0, "The switcher has no SuperSource 3."},
      {"constellation-v8.2.3.data", 0, 4, "SuperSource box 5 does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LinkHarness h(c.dump);
    ASSERT_TRUE(h.connect());
    const auto status = h.client.submit_frame(c.engine, {{c.box, BoxState{}}}, h.now);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), c.message);
  }
  // This harness is never connected. Engine 0 and box 0 do exist on this switcher, so the missing
  // connection is the sole reason for the refusal.
  LinkHarness h("constellation-v8.2.3.data");
  const auto status = h.client.submit_frame(0, {{0, BoxState{}}}, h.now);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The ATEM switcher is not connected.");
}

// Picks out packets that carry commands. Plain acks and reliable packets with an empty payload do
// not match, nor does a datagram that fails to parse.
bool is_reliable_with_payload(const Bytes& d) {
  const auto p = parse_packet(d);
  return p && p->header.has(flags::kReliable) && !p->payload.empty();
}

TEST(AtemClientLoss, LostFramePacketIsResentAndArrivesOnce) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  bool dropped = false;
  h.drop_to_fake = [&](const Bytes& d, int) {
    if (dropped || !is_reliable_with_payload(d)) return false;
    // The assignment yields true, so the first match is dropped and noted in one step, and its
    // resend then passes through.
    return dropped = true;
  };
  const BoxState b = moved((*h.client.model().boxes(0))[0], 42, 43);
  ASSERT_TRUE(h.client.submit_frame(0, {{0, b}}, h.now).ok());
  h.pump();
  EXPECT_TRUE(h.fake.frames.empty());
  // Pumping alone moves no time, so the resend becomes due only once the simulated clock advances.
  h.advance(100ms);
  ASSERT_TRUE(dropped);
  ASSERT_EQ(h.fake.frames.size(), 1u);
  // One loss must cost exactly one resend, and the frame count above shows that it was not applied
  // twice.
  EXPECT_EQ(h.fake.retransmits_received, 1);
  EXPECT_EQ((*h.client.model().boxes(0))[0], b);
}

TEST(AtemClientLoss, DroppedAndReorderedDumpPacketsAreResent) {
  struct Case {
    const char* what;
    bool drop;
  } cases[] = {{"dropped", true}, {"reordered", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkHarness h("constellation-v8.2.3.data");
    // One predicate serves both cases, so the same dump packets are either lost or swapped. Packet
    // 5 is picked whatever it holds, packet 20 if it carries commands.
    auto pick = [](const Bytes& d, int n) { return n == 5 || (n == 20 && is_reliable_with_payload(d)); };
    if (c.drop) h.drop_to_client = pick;
    else h.swap_to_client = pick;
    ASSERT_TRUE(h.connect());
    // These are the same totals as for an undisturbed dump, so nothing was skipped to get past the
    // gaps.
    EXPECT_EQ(h.client.model().super_source_count(), 2);
    EXPECT_EQ(h.client.model().inputs().size(), 110u);
    EXPECT_TRUE(h.client.model().boxes(1).has_value());
    EXPECT_TRUE(h.fake.all_acked());
  }
}

TEST(AtemClientConnection, SilenceLeadsToAFreshHelloAndAReconnect) {
  LinkHarness h("mini-extreme-v8.6.data");
  ASSERT_TRUE(h.connect());
  const auto first_session = h.fake.session_id();
  h.fake.silent = true;
  // Our keep-alives go unanswered and are resent all along, yet the session holds for the 5 s.
  h.advance(4500ms, 10ms);
  EXPECT_TRUE(h.client.connected());
  EXPECT_EQ(h.fake.hellos_received, 1);
  // Brings the silence to 4.5 s + 0.5 s = 5 s, the limit at which the session is given up.
  h.advance(500ms, 10ms);
  EXPECT_FALSE(h.client.connected());
  // The first notice is the Connected one from h.connect(), the second reports the loss.
  ASSERT_EQ(h.notices.size(), 2u);
  EXPECT_EQ(h.notices.back().kind, ClientNotice::Kind::Disconnected);
  EXPECT_EQ(h.notices.back().text, "nothing heard from the switcher for 5 s");
  // The state is dropped together with the session, so that nobody reads boxes or a product from a
  // switcher that is gone.
  EXPECT_FALSE(h.client.model().product().has_value());
  h.fake.silent = false;
  h.advance(1500ms, 10ms);
  EXPECT_TRUE(h.client.connected());
  EXPECT_EQ(h.fake.handshakes, 2);
  EXPECT_NE(h.fake.session_id(), first_session);
  EXPECT_EQ(h.client.model().super_source_count(), 1);
}

TEST(AtemClientConnection, KeepAlivePingsHoldAQuietConnection) {
  LinkHarness h("mini-extreme-v8.6.data");
  ASSERT_TRUE(h.connect());
  // Well beyond the 5 s silence limit, so the session would have ended without the ping exchange.
  h.advance(12s, 10ms);
  EXPECT_TRUE(h.client.connected());
  EXPECT_GE(h.fake.pings_received, 20);
  // connected() would also be true after a quick reconnect; a single handshake shows that the
  // first session lasted throughout.
  EXPECT_EQ(h.fake.handshakes, 1);
}

TEST(AtemClientConnection, RestartRequestFromTheSwitcherReconnects) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  // Drops the Connected notice of the first session, so the indexes below count from the restart.
  h.notices.clear();
  h.fake.ask_restart(h.now);
  // No time passes here: the disconnect, the new handshake and the whole dump must complete
  // without waiting for a timer.
  h.pump();
  ASSERT_EQ(h.notices.size(), 2u);
  EXPECT_EQ(h.notices[0].kind, ClientNotice::Kind::Disconnected);
  EXPECT_EQ(h.notices[0].text, "the switcher asked to restart the connection");
  EXPECT_EQ(h.notices[1].kind, ClientNotice::Kind::Connected);
  EXPECT_TRUE(h.client.connected());
  EXPECT_EQ(h.fake.handshakes, 2);
  EXPECT_EQ(h.client.model().super_source_count(), 2);
}

TEST(AtemClientConnection, NoFreeSlotIsReportedAndRetriedLater) {
  LinkHarness h("mini-v8.1.data");
  // Has to be set before connect(), since it decides how the fake answers the first hello.
  h.fake.hello_status = 0x03;
  EXPECT_FALSE(h.connect());
  ASSERT_EQ(h.notices.size(), 1u);
  EXPECT_EQ(h.notices[0].kind, ClientNotice::Kind::Refused);
  EXPECT_EQ(h.notices[0].text, "no free connection slot");
  const int hellos = h.fake.hellos_received;
  // From now on a hello would succeed, so the client staying away for the next 4 s is its own
  // waiting and not another refusal. The retry falls within the 1.5 s after that.
  h.fake.hello_status = 0x02;
  h.advance(4000ms, 10ms);
  EXPECT_EQ(h.fake.hellos_received, hellos);  // no hello storm while refused
  h.advance(1500ms, 10ms);
  EXPECT_TRUE(h.client.connected());
}

TEST(AtemClientHostile, BadCommandsLeaveTheStateAsItWas) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  // Copies, not references into the model, so they keep the state from before the bad input.
  const auto before0 = *h.client.model().boxes(0);
  const auto before1 = *h.client.model().boxes(1);
  const auto inputs = h.client.model().inputs();
  // Builds a well-formed command in which just the engine or box index can be out of range, so the
  // index check is tested apart from the length checks.
  const auto encoded_box = [](int super_source, int box) {
    Bytes out;
    encode_box_state(out, {super_source, box, WireBox{true, 1, 0, 0, 300, false, 0, 0, 0, 0}}, protocol::k2_30);
    return out;
  };
  const char* payloads[] = {
      "001c0000535342500000010000",  // length past the end
      "000b000053534250000001",      // SSBP body too short
      "ffff00005353425000000100",    // huge length
      "000800005a5a5a5a",            // unknown, empty
      "00090000496e507200",          // InPr far too short
      "deadbeefcafebabe0102030405",  // junk
      "00000000535342500000",        // zero length
  };
  // Each payload travels in a packet of its own, so that a parser giving up on one cannot hide the
  // next.
  for (const char* hex : payloads) h.fake.send_reliable(testing::from_hex(hex), h.now);
  h.fake.send_reliable(encoded_box(7, 0), h.now);  // no SuperSource 8
  h.fake.send_reliable(encoded_box(0, 9), h.now);  // no box 10
  h.pump();
  h.advance(20ms);
  EXPECT_TRUE(h.client.connected());
  EXPECT_EQ(*h.client.model().boxes(0), before0);
  EXPECT_EQ(*h.client.model().boxes(1), before1);
  EXPECT_EQ(h.client.model().inputs(), inputs);
  // An ack confirms the packet and not its content, so payloads that were ignored must be acked as
  // well.
  EXPECT_TRUE(h.fake.all_acked());
}

TEST(AtemClientHostile, OutOfRangeBoxValuesAreClamped) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  // Cropping is on here because a box with cropping off reads as uncropped, and the crop limit
  // would go untested.
  h.fake.set_box(0, 2, WireBox{true, 1, 30000, -30000, 5, true, 60000, 0, 0, 0}, h.now);
  h.pump();
  const BoxState b = (*h.client.model().boxes(0))[2];
  // Each value lands on the nearest limit: x 30000 becomes 4800, y -30000 becomes -2700, size 5
  // becomes 70 and crop top 60000 becomes 18000.
  EXPECT_EQ(b.x, 4800);
  EXPECT_EQ(b.y, -2700);
  EXPECT_EQ(b.size, 70);
  EXPECT_EQ(b.crop_top, 18000);
}

TEST(AtemClientFrames, HiddenCropValuesAreClearedWhenCroppingIsSwitchedOn) {
  LinkHarness h("constellation-v8.2.3.data");
  ASSERT_TRUE(h.connect());
  // The switcher holds crop top 5000 with cropping off: the box shows uncropped.
  h.fake.set_box(0, 0, WireBox{true, 1, -800, 450, 500, false, 5000, 0, 0, 0}, h.now);
  h.pump();
  BoxState b = (*h.client.model().boxes(0))[0];
  EXPECT_EQ(b.crop_top, 0);
  // A non-zero crop is all it takes to switch cropping on; the box state has no flag set here, and
  // the wire flag follows from the value.
  b.crop_left = 1000;
  ASSERT_TRUE(h.client.submit_frame(0, {{0, b}}, h.now).ok());
  h.advance(20ms);
  ASSERT_EQ(h.fake.frames.size(), 1u);
  // Crop top is in the mask although the box state showed 0 before and after: the comparison is
  // with the 5000 the switcher holds. Without that bit, switching cropping on would bring the
  // hidden 5000 into view.
  EXPECT_EQ(h.fake.frames[0].commands[0].mask, box_mask::kCropped | box_mask::kCropTop | box_mask::kCropLeft);
  EXPECT_EQ(h.fake.frames[0].commands[0].fields.crop_top, 0);
  EXPECT_EQ((*h.client.model().boxes(0))[0], b);
}

}  // namespace
}  // namespace orvanta::daemon::atem
