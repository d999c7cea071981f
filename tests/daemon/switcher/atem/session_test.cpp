// The protocol session alone, fed hand-built switcher packets on a simulated clock.
#include <gtest/gtest.h>

#include <functional>

#include "switcher/atem/session.h"

namespace orvanta::daemon::atem {
namespace {

using namespace std::chrono_literals;

// Plays the switcher's side against one Session. Packets go in through receive() and time passes
// only through tick(), so each wait in the tests is exact and nothing sleeps.
struct SessionRig {
  Session session{SessionTimings{}, 3};
  TimePoint now = TimePoint{} + 1h;
  // The ids a switcher hands out here have the top bit set, while the temporary id in our own
  // hello stays below 0x8000, so the two cannot be mistaken for each other.
  std::uint16_t switcher_session = 0x8123;

  // Runs parallel to sent_bytes: index i in both names the same datagram, parsed here and raw
  // there.
  std::vector<Packet> sent;
  std::vector<Bytes> sent_bytes;

  // Adds to what earlier calls gathered, so a test that wants only new datagrams must call clear()
  // first. Each datagram has to parse, as the result is dereferenced unchecked.
  void collect() {
    for (auto& d : session.take_outgoing()) sent_bytes.push_back(std::move(d));
    sent.clear();
    for (const auto& d : sent_bytes) sent.push_back(*parse_packet(d));
  }
  void clear() {
    sent_bytes.clear();
    sent.clear();
  }
  // The header fields are, in order, the flags, the session id, the id being acked, the id asked
  // for again and the packet's own id. The packet arrives at the present simulated time.
  void deliver(PacketHeader h, Bytes payload = {}) { session.receive(build_packet(h, payload), now); }
  void reliable(std::uint16_t id, Bytes payload = {0, 8, 0, 0, 'T', 'e', 's', 't'}) {
    deliver({flags::kReliable, switcher_session, 0, 0, id}, payload);
  }
  void ack(std::uint16_t id) { deliver({flags::kAckReply, switcher_session, id, 0, 0}); }
  // Moves the clock before the session sees it, so a deadline that falls exactly at the end of d
  // counts as reached.
  void tick(std::chrono::milliseconds d) {
    now += d;
    session.tick(now);
  }

  // Leaves an established session with packet 1 delivered and acked, so the next id due from the
  // switcher is 2 and our own first reliable packet gets id 1. Needs sent to be empty beforehand,
  // since sent.at(0) must be the hello just queued.
  void establish() {
    session.start(now);
    collect();
    // The answer must carry the temporary id of our hello; the switcher's own id takes over with
    // reliable(1).
    const std::uint16_t temp = sent.at(0).header.session_id;
    deliver({flags::kHello, temp, 0, 0, 0}, {0x02, 0, 0x01, 0x23, 0, 0, 0, 0});
    reliable(1);
    // Lets the waiting ack for packet 1 go out now, so that it does not turn up among the acks a
    // test counts.
    tick(5ms);
    (void)session.take_events();
    collect();
    clear();
  }
  // Returns the ids of all pure acks since the last clear(), not only the new ones. The exact
  // comparison of flags leaves out packets that carry other flags as well.
  std::vector<std::uint16_t> acks() {
    collect();
    std::vector<std::uint16_t> out;
    for (const auto& p : sent)
      if (p.header.flags == flags::kAckReply) out.push_back(p.header.ack_id);
    return out;
  }
};

// Walks through both ids of a session. The hello and the ack of its answer carry the temporary id,
// and only the first reliable packet switches to 0x8123.
TEST(AtemSession, HandshakeSendsHelloThenAcksTheAnswer) {
  SessionRig r;
  r.session.start(r.now);
  r.collect();
  ASSERT_EQ(r.sent.size(), 1u);
  const auto& hello = r.sent[0];
  EXPECT_EQ(hello.header.flags, flags::kHello);
  // 12 bytes of header and 8 of payload; the bare ack further down is the 12 bytes alone.
  EXPECT_EQ(r.sent_bytes[0].size(), 20u);
  EXPECT_LT(hello.header.session_id, 0x8000);
  EXPECT_EQ(Bytes(hello.payload.begin(), hello.payload.end()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  r.clear();
  r.deliver({flags::kHello, hello.header.session_id, 0, 0, 0}, {0x02, 0, 0x01, 0x23, 0, 0, 0, 0});
  r.collect();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].header.flags, flags::kAckReply);
  EXPECT_EQ(r.sent[0].header.session_id, hello.header.session_id);
  EXPECT_EQ(r.sent_bytes[0].size(), 12u);
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  const auto events = r.session.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, SessionEvent::Kind::Handshaken);
  // The first packet of the dump names the session used from then on.
  r.reliable(1);
  EXPECT_EQ(r.session.session_id(), 0x8123);
}

TEST(AtemSession, HelloIsRepeatedWhileUnanswered) {
  SessionRig r;
  r.session.start(r.now);
  r.collect();
  r.clear();
  // At 900 ms nothing is repeated; the next 100 ms complete the second after which the hello goes
  // out again.
  r.tick(900ms);
  r.collect();
  EXPECT_TRUE(r.sent.empty());
  r.tick(100ms);
  r.collect();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].header.flags, flags::kHello);
}

TEST(AtemSession, AcksWithinFiveMillisecondsOrEverySixteenPackets) {
  // An ack covers every packet up to its id, so one is enough for a batch. The rig has used id 1,
  // so 16 packets are ids 2 to 17 and are acked as 17 with no time passing. With 20, the last
  // four, 18 to 21, wait for the timer and are acked as 21. One packet is still waiting after 3 ms
  // and acked by 4 ms.
  struct Case {
    int packets;
    std::chrono::milliseconds wait;
    std::vector<std::uint16_t> acks;
  } cases[] = {
      {1, 3ms, {}},
      {1, 4ms, {2}},
      {3, 4ms, {4}},
      {15, 0ms, {}},
      {16, 0ms, {17}},
      {20, 4ms, {17, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.packets) + " packets");
    SessionRig r;
    r.establish();
    for (int i = 0; i < c.packets; ++i) r.reliable(static_cast<std::uint16_t>(2 + i));
    r.tick(c.wait);
    EXPECT_EQ(r.acks(), c.acks);
  }
}

TEST(AtemSession, DeliversInOrderOnceDropsGapsAndReacksDuplicates) {
  SessionRig r;
  r.establish();
  // A packet after a gap is neither kept nor acked, so the switcher has to send 3 again once 2 has
  // arrived.
  r.reliable(3);  // gap: 2 is missing
  r.tick(10ms);
  EXPECT_TRUE(r.acks().empty());
  EXPECT_TRUE(r.session.take_events().empty());
  r.reliable(2);
  r.reliable(3);
  r.reliable(2);  // duplicate: acked at once, which covers the waiting ones too
  // The ack names 3, the last packet taken in order, and not the duplicate 2 that set it off.
  EXPECT_EQ(r.acks(), (std::vector<std::uint16_t>{3}));
  r.tick(5ms);
  // Nothing was cleared in between, so the same single ack means that the timer had nothing left
  // to send.
  EXPECT_EQ(r.acks(), (std::vector<std::uint16_t>{3}));
  EXPECT_EQ(r.session.take_events().size(), 2u);
}

TEST(AtemSession, RemotePacketIdsWrapAround) {
  SessionRig r;
  r.establish();
  // Ids run from 0 to 32767 and then start at 0 again. The loop ends at 32770, which is sent as 2,
  // so ids 0, 1 and 2 are all delivered after the wrap and must not pass for duplicates.
  for (std::uint32_t id = 2; id <= 32767 + 3; ++id) r.reliable(static_cast<std::uint16_t>(id % 0x8000));
  r.tick(5ms);
  const auto acks = r.acks();
  ASSERT_FALSE(acks.empty());
  // With an ack for every sixteenth packet, 2048 batches end at 32769, sent as id 1. The one
  // packet left over, id 2, is acked by the tick.
  EXPECT_EQ(acks.back(), 2);
  // From 2 to 32770 there are 32769 packets, each delivered exactly once.
  EXPECT_EQ(r.session.take_events().size(), 32767u + 2u);
}

TEST(AtemSession, OurPacketsAreResentUntilAcked) {
  SessionRig r;
  r.establish();
  const auto a = r.session.send_reliable(Bytes{1, 2, 3}, r.now);
  const auto b = r.session.send_reliable(Bytes{4, 5, 6}, r.now);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  r.collect();
  ASSERT_EQ(r.sent.size(), 2u);
  r.clear();
  r.tick(60ms);
  r.collect();
  ASSERT_EQ(r.sent.size(), 2u);  // the unacked one and every later one
  // A resend keeps the reliable flag and adds the retransmit flag, which is how the tests tell it
  // from a first sending.
  for (const auto& p : r.sent) EXPECT_EQ(p.header.flags, flags::kReliable | flags::kRetransmit);
  r.clear();
  r.ack(1);
  EXPECT_FALSE(r.session.outstanding(1));
  EXPECT_TRUE(r.session.outstanding(2));
  r.ack(2);
  EXPECT_FALSE(r.session.outstanding(2));
  // An ack for something never sent changes nothing.
  r.session.send_reliable(Bytes{7}, r.now);
  // Acks are cumulative, so if 200 were taken at its word it would wrongly clear packet 3 too.
  r.ack(200);
  EXPECT_TRUE(r.session.outstanding(3));
}

TEST(AtemSession, ASwitcherThatTalksButAcksNothingIsGivenUpAfterFiveSeconds) {
  SessionRig r;
  r.establish();
  ASSERT_EQ(r.session.send_reliable(Bytes{7}, r.now), 1);
  r.collect();
  r.clear();
  // The switcher keeps sending its own packets, so only the missing acks can end the session; the
  // resends go on every 60 ms for all that time, however many they are.
  std::uint16_t theirs = 2;
  int resends = 0;
  for (auto waited = 0ms; waited < 4980ms; waited += 60ms) {
    // True at 0, 900, 1800, 2700, 3600 and 4500 ms. These six packets keep the silence limit from
    // ending the session first.
    if (waited % 900ms < 60ms) r.reliable(theirs++);
    r.tick(60ms);
    r.collect();
    for (const auto& p : r.sent) resends += p.header.has(flags::kRetransmit) ? 1 : 0;
    r.clear();
  }
  // One resend in each of the 83 rounds of 60 ms.
  EXPECT_EQ(resends, 4980 / 60);
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  for (const auto& e : r.session.take_events()) EXPECT_EQ(e.kind, SessionEvent::Kind::Payload);
  // 4980 + 20 = 5000 ms since the packet was sent, exactly the limit.
  r.tick(20ms);
  EXPECT_EQ(r.session.phase(), SessionPhase::Hello);
  const auto events = r.session.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, SessionEvent::Kind::Lost);
  EXPECT_EQ(events[0].text, "the switcher acknowledged none of our packets for 5 s");
  // The loss event lists the packets still unacked, so the caller can tell which of its sends may
  // not have arrived.
  EXPECT_EQ(events[0].unacked, (std::vector<std::uint16_t>{1}));
}

// The wait for an ack must not be counted from the last ack ever received. Otherwise the first
// packet after ten quiet seconds would end the session at once.
TEST(AtemSession, OurOwnLongQuietIsNotHeldAgainstTheSwitcher) {
  SessionRig r;
  r.establish();
  // No pings yet (the dump is not complete): ten quiet seconds in which the switcher talks.
  for (std::uint16_t id = 2; id < 12; ++id) {
    r.tick(1000ms);
    r.reliable(id);
  }
  ASSERT_EQ(r.session.send_reliable(Bytes{9}, r.now), 1);
  for (std::uint16_t id = 12; id < 16; ++id) {
    r.tick(1000ms);
    r.reliable(id);
  }
  // 4400 ms after the send. With the 500 ms keep-alive interval counted in, that makes 4900 ms,
  // and the next 100 ms reach the limit of 5000.
  r.tick(400ms);
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  // From one keep-alive before the packet left.
  r.tick(100ms);
  EXPECT_EQ(r.session.phase(), SessionPhase::Hello);
}

TEST(AtemSession, AnAckKeepsTheSessionAliveAgain) {
  SessionRig r;
  r.establish();
  r.session.allow_keep_alive(true);
  // Each ack comes 4 s after the ping it covers: slow, but never 5 s without one.
  for (int i = 0; i < 4; ++i) {
    r.tick(500ms);
    r.collect();
    // Comparing the whole flags value skips resends, which also carry the retransmit flag, so this
    // finds the first sending of a ping.
    const auto ping = std::find_if(r.sent.begin(), r.sent.end(), [](const Packet& p) {
      return p.header.flags == flags::kReliable;
    });
    ASSERT_NE(ping, r.sent.end());
    // Copied out because clear() empties sent and leaves the iterator dangling.
    const std::uint16_t id = ping->header.packet_id;
    r.clear();
    for (int k = 0; k < 40; ++k) {
      r.tick(100ms);
      // Five packets a round, at k = 0, 9, 18, 27 and 36, keep the silence limit away. The ids
      // must run on without a gap to be accepted: round 0 uses 2 to 6, round 1 uses 7 to 11.
      if (k % 9 == 0) r.reliable(static_cast<std::uint16_t>(2 + i * 5 + k / 9));
    }
    r.ack(id);
    ASSERT_EQ(r.session.phase(), SessionPhase::Established) << "ping " << i;
    r.collect();
    r.clear();
  }
  (void)r.session.take_events();
}

TEST(AtemSession, RetransmitRequestsResendFromTheNamedPacket) {
  SessionRig r;
  r.establish();
  for (std::uint8_t i = 1; i <= 3; ++i) r.session.send_reliable(Bytes{i}, r.now);
  r.collect();
  r.clear();
  // The fourth header field names the first packet wanted; that one and all later ones come again.
  r.deliver({flags::kRetransmitRequest, r.switcher_session, 0, 2, 0});
  r.collect();
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(r.sent[0].header.packet_id, 2);
  EXPECT_EQ(r.sent[1].header.packet_id, 3);
  r.clear();
  // Asking for the next unsent id is harmless; asking for a packet long gone starts again.
  r.ack(3);
  r.deliver({flags::kRetransmitRequest, r.switcher_session, 0, 4, 0});
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  r.deliver({flags::kRetransmitRequest, r.switcher_session, 0, 1, 0});
  EXPECT_EQ(r.session.phase(), SessionPhase::Hello);
}

TEST(AtemSession, KeepAliveOnlyOnceAllowedAndWhenIdle) {
  SessionRig r;
  r.establish();
  r.tick(600ms);
  r.collect();
  EXPECT_TRUE(std::none_of(r.sent.begin(), r.sent.end(), [](const Packet& p) { return p.header.has(flags::kReliable); }));
  r.clear();
  r.session.allow_keep_alive(true);
  // The session has been idle for longer than the interval, so the ping goes out on the first tick
  // after it is allowed. It is a reliable packet without payload, which means that the switcher
  // has to ack it.
  r.tick(1ms);
  r.collect();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].header.flags, flags::kReliable);
  EXPECT_TRUE(r.sent[0].payload.empty());
}

TEST(AtemSession, FiveSecondsOfSilenceStartAgainWithAFreshHello) {
  SessionRig r;
  r.establish();
  // By now this is the switcher's id, 0x8123, so the check below says that the new hello does not
  // reuse the id of the ended session.
  const auto temp = r.session.session_id();
  // Packet 1 arrived 5 ms before establish() returned, so the silence is 4995 ms here and 5005 ms
  // after the next tick.
  r.tick(4990ms);
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  r.tick(10ms);
  EXPECT_EQ(r.session.phase(), SessionPhase::Hello);
  r.collect();
  ASSERT_FALSE(r.sent.empty());
  // The goodbye to the old session is in sent as well and also carries the hello flag; the new
  // hello is the last one.
  EXPECT_EQ(r.sent.back().header.flags, flags::kHello);
  EXPECT_NE(r.sent.back().header.session_id, temp);
  const auto events = r.session.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "nothing heard from the switcher for 5 s");
  // A late packet of the old session does not revive it.
  r.clear();
  r.reliable(2);
  EXPECT_TRUE(r.session.take_events().empty());
}

// A goodbye: a hello-flagged packet of 20 bytes whose first payload byte is the status.
bool is_goodbye(const Bytes& d, std::uint8_t status, std::uint16_t session) {
  const auto p = parse_packet(d);
  return p && d.size() == 20 && p->header.flags == flags::kHello && p->header.session_id == session &&
         Bytes(p->payload.begin(), p->payload.end()) == (Bytes{status, 0, 0, 0, 0, 0, 0, 0});
}

// Tells a hello from a goodbye, which has the same flag, by the first payload byte.
bool is_hello_request(const Bytes& d) {
  const auto p = parse_packet(d);
  return p && p->header.flags == flags::kHello && !p->payload.empty() && p->payload[0] == 0x01;
}

TEST(AtemSession, EveryEndOfASessionSaysGoodbyeBeforeTheNewHello) {
  struct Case {
    const char* what;
    std::function<void(SessionRig&)> end;
    std::uint8_t goodbye;  // 0x05 answers the switcher's closing request, 0x04 is ours
    const char* why;
  } cases[] = {
      {"the switcher's closing request",
       [](SessionRig& r) { r.deliver({flags::kHello, r.switcher_session, 0, 0, 0}, {0x04, 0, 0, 0, 0, 0, 0, 0}); },
       0x05, "the switcher asked to restart the connection"},
      {"silence", [](SessionRig& r) { r.tick(5000ms); }, 0x04, "nothing heard from the switcher for 5 s"},
      {"a packet asked for that is gone",
       [](SessionRig& r) {
         // Sent and acked at once, packet 1 is no longer held when the switcher asks for it.
         r.session.send_reliable(Bytes{1}, r.now);
         r.ack(1);
         r.deliver({flags::kRetransmitRequest, r.switcher_session, 0, 1, 0});
       },
       0x04, "the switcher asked again for a packet that is no longer held"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SessionRig r;
    r.establish();
    (void)r.session.take_outbox();
    // The outbox has just been emptied, so what is found below comes from this ending alone.
    c.end(r);
    const Outbox out = r.session.take_outbox();
    // The goodbye leaves from the old socket; the hello of the new session from a new one.
    EXPECT_TRUE(out.new_session);
    ASSERT_FALSE(out.earlier.empty());
    EXPECT_TRUE(is_goodbye(out.earlier.back(), c.goodbye, r.switcher_session));
    // Exactly one: the goodbye is not repeated, and the new hello has not slipped in among the
    // datagrams for the old socket.
    EXPECT_EQ(std::count_if(out.earlier.begin(), out.earlier.end(),
                            [](const Bytes& d) { return parse_packet(d)->header.has(flags::kHello); }),
              1);
    ASSERT_EQ(out.datagrams.size(), 1u);
    EXPECT_TRUE(is_hello_request(out.datagrams[0]));
    EXPECT_EQ(r.session.phase(), SessionPhase::Hello);
    const auto events = r.session.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SessionEvent::Kind::Lost);
    EXPECT_EQ(events[0].text, c.why);
  }
}

TEST(AtemSession, OnlyANewSessionAsksForANewSocket) {
  SessionRig r;
  r.session.start(r.now);
  Outbox first = r.session.take_outbox();
  EXPECT_TRUE(first.new_session);
  EXPECT_TRUE(first.earlier.empty());
  ASSERT_EQ(first.datagrams.size(), 1u);
  // The repeated hello of an unanswered request is the same session.
  r.tick(1000ms);
  Outbox again = r.session.take_outbox();
  EXPECT_FALSE(again.new_session);
  ASSERT_EQ(again.datagrams.size(), 1u);
  // A new temporary id here would mean a new session and would need a new socket.
  EXPECT_EQ(parse_packet(again.datagrams[0])->header.session_id, parse_packet(first.datagrams[0])->header.session_id);
  // Acks and data of an established session stay on its socket.
  r.establish();
  (void)r.session.take_outbox();
  r.reliable(2);
  r.tick(5ms);
  const Outbox acks = r.session.take_outbox();
  EXPECT_FALSE(acks.new_session);
  EXPECT_TRUE(acks.earlier.empty());
  EXPECT_EQ(acks.datagrams.size(), 1u);
}

TEST(AtemSession, ClosingSaysGoodbyeOnceAndFallsQuiet) {
  SessionRig r;
  r.establish();
  r.session.allow_keep_alive(true);
  r.session.send_reliable(Bytes{1}, r.now);
  r.collect();
  r.clear();
  r.session.close();
  r.collect();
  ASSERT_EQ(r.sent_bytes.size(), 1u);
  EXPECT_TRUE(is_goodbye(r.sent_bytes[0], 0x04, r.switcher_session));
  EXPECT_EQ(r.session.phase(), SessionPhase::Idle);
  // Closing drops the unacked packet, so nothing is left to resend.
  EXPECT_FALSE(r.session.outstanding(1));
  r.clear();
  // Longer than the resend, keep-alive and silence limits together, so a timer that closing left
  // running would show up as a datagram or a Lost event.
  r.tick(6000ms);
  r.reliable(2);
  r.collect();
  EXPECT_TRUE(r.sent_bytes.empty());
  EXPECT_TRUE(r.session.take_events().empty());
  // Nothing to close before the switcher has accepted us.
  Session fresh;
  fresh.start(r.now);
  (void)fresh.take_outgoing();
  fresh.close();
  EXPECT_TRUE(fresh.take_outgoing().empty());
}

TEST(AtemSession, AClosingRequestOfTheEndedSessionLeavesTheNewOneAlone) {
  SessionRig r;
  r.establish();
  r.tick(5000ms);
  (void)r.session.take_events();
  r.collect();
  const std::uint16_t temp = r.sent.back().header.session_id;
  r.deliver({flags::kHello, temp, 0, 0, 0}, {0x02, 0, 0x01, 0x24, 0, 0, 0, 0});
  // Built by hand because reliable() would use the rig's id, which is still the old 0x8123.
  r.deliver({flags::kReliable, 0x8124, 0, 0, 1}, {0, 8, 0, 0, 'T', 'e', 's', 't'});
  ASSERT_EQ(r.session.session_id(), 0x8124);
  (void)r.session.take_events();
  r.clear();
  (void)r.session.take_outbox();
  // The same closing request ends a session when it names the current id; here it names the one
  // already lost.
  r.deliver({flags::kHello, r.switcher_session, 0, 0, 0}, {0x04, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(r.session.phase(), SessionPhase::Established);
  EXPECT_TRUE(r.session.take_events().empty());
  EXPECT_TRUE(r.session.take_outgoing().empty());
}

TEST(AtemSession, ARebootedSwitcherMayHandOutTheLostSessionIdAgain) {
  SessionRig r;
  r.establish();
  r.tick(5000ms);
  ASSERT_EQ(r.session.phase(), SessionPhase::Hello);
  (void)r.session.take_events();
  r.collect();
  const std::uint16_t temp = r.sent.back().header.session_id;
  r.deliver({flags::kHello, temp, 0, 0, 0}, {0x02, 0, 0x01, 0x23, 0, 0, 0, 0});
  ASSERT_EQ(r.session.take_events().size(), 1u);  // Handshaken
  r.collect();
  r.clear();
  // A late packet of the lost session is still ignored; the new dump's first packet is not.
  r.reliable(7);
  EXPECT_TRUE(r.session.take_events().empty());
  r.reliable(1);
  r.reliable(2);
  const auto events = r.session.take_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, SessionEvent::Kind::Payload);
  EXPECT_EQ(r.session.session_id(), r.switcher_session);
  r.tick(5ms);
  EXPECT_EQ(r.acks(), (std::vector<std::uint16_t>{2}));
}

TEST(AtemSession, PacketsOfOtherSessionsAndJunkAreIgnored) {
  SessionRig r;
  r.establish();
  // Carries id 2, the very id due next, so only the foreign session id can keep it out. The
  // genuine packet 2 at the end shows that the place was not used up.
  r.deliver({flags::kReliable, 0x8999, 0, 0, 2});
  // Three bytes are shorter than a header; the next one has the length of a header but holds only
  // zeros.
  r.session.receive(Bytes{0xFF, 0xFF, 0x00}, r.now);
  r.session.receive(Bytes(12, 0), r.now);
  r.tick(10ms);
  EXPECT_TRUE(r.acks().empty());
  EXPECT_TRUE(r.session.take_events().empty());
  r.reliable(2);
  EXPECT_EQ(r.session.take_events().size(), 1u);
}

// The session was never started, so even a well-formed answer to a hello does not wake it.
TEST(AtemSession, NothingSentOrQueuedBeforeTheHandshake) {
  Session s;
  EXPECT_FALSE(s.send_reliable(Bytes{1}, TimePoint{}).has_value());
  s.receive(build_packet({flags::kHello, 1, 0, 0, 0}, Bytes{2, 0, 0, 0, 0, 0, 0, 0}), TimePoint{});
  EXPECT_EQ(s.phase(), SessionPhase::Idle);
  EXPECT_TRUE(s.take_outgoing().empty());
}

}  // namespace
}  // namespace orvanta::daemon::atem
