#pragma once
// The ATEM protocol session as pure logic: hello and handshake, cumulative acks, our reliable packets
// with their retransmission, keep-alive, and starting again after silence or when the switcher asks.
// Time comes in as an argument; datagrams to send and events go into queues the caller drains, so
// the whole machine runs in tests without a socket or a clock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "switcher/atem/packet.h"

namespace orvanta::daemon::atem {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using std::chrono::milliseconds;

struct SessionTimings {
  // An accepted packet is acked at the latest this much later. The switcher wants its ack within
  // 5 ms; the rest is left for the thread to wake and the datagram to travel.
  milliseconds ack_delay{4};
  int ack_every = 16;                 // ... or as soon as this many are waiting
  milliseconds hello_retry{1000};     // hello again while the switcher does not answer
  milliseconds refused_retry{5000};   // after "no free connection slot"
  milliseconds resend_after{60};      // our unacked packet goes again after this
  int max_resends = 10;               // then the connection is given up and started again
  milliseconds keep_alive{500};       // our empty reliable packet when we sent nothing else
  milliseconds silence_limit{5000};   // nothing received for this long: the switcher is lost
  std::size_t max_in_flight = 32;     // reliable packets sent and not yet acked
};

enum class SessionPhase {
  Idle,         // not started
  Hello,        // hello sent, waiting for the answer
  Established,  // handshake done; the state dump and updates arrive
};

struct SessionEvent {
  enum class Kind {
    Handshaken,  // the switcher accepted us; a fresh state dump follows
    Payload,     // the payload of one reliable packet, in order, each delivered once
    Refused,     // the switcher has no free connection slot; we try again later
    Lost,        // the connection ended (text says why); a fresh hello has been sent
  };
  Kind kind;
  Bytes payload;     // Payload
  std::string text;  // Lost
  std::vector<std::uint16_t> unacked;  // Lost: our packets the switcher never acknowledged
};

class Session {
 public:
  explicit Session(SessionTimings timings = {}, std::uint32_t seed = std::random_device{}());

  // Begins (or begins again) with a hello under a new temporary session id.
  void start(TimePoint now);
  void receive(ByteView datagram, TimePoint now);
  void tick(TimePoint now);

  // Queues a reliable packet (the payload may be empty: a ping). Only while established; gives the
  // packet id, which stays outstanding until the switcher acks it.
  std::optional<std::uint16_t> send_reliable(ByteView payload, TimePoint now);
  bool outstanding(std::uint16_t packet_id) const;
  // Keep-alive pings are held back until the state dump is complete.
  void allow_keep_alive(bool allowed) { keep_alive_allowed_ = allowed; }

  SessionPhase phase() const { return phase_; }
  std::uint16_t session_id() const { return session_id_; }
  // When tick next has something to do.
  TimePoint next_deadline() const;

  std::vector<Bytes> take_outgoing();
  std::vector<SessionEvent> take_events();

 private:
  struct Outgoing {
    std::uint16_t id;
    Bytes payload;
    bool sent = false;
    TimePoint last_sent{};
    int resends = 0;
  };

  void restart(TimePoint now, std::string why);
  void send_hello(TimePoint now);
  void on_hello(const Packet& p, TimePoint now);
  void on_ack(std::uint16_t ack_id);
  void on_retransmit_request(std::uint16_t from, TimePoint now);
  void on_reliable(const Packet& p, TimePoint now);
  void send_ack();
  void transmit(Outgoing& o, bool retransmit, TimePoint now);
  void send_waiting(TimePoint now);
  std::size_t in_flight() const;

  SessionTimings t_;
  std::mt19937 rng_;
  SessionPhase phase_ = SessionPhase::Idle;
  std::uint16_t hello_session_ = 0;     // temporary id of our hello
  std::uint16_t session_id_ = 0;        // id in use: the temporary one until the switcher's arrives
  bool session_adopted_ = false;
  std::optional<std::uint16_t> previous_session_;  // packets of an ended session are ignored
  TimePoint hello_due_{};
  TimePoint last_received_{};
  TimePoint last_reliable_sent_{};

  // Their packets.
  std::uint16_t expected_remote_ = 1;
  int acks_waiting_ = 0;
  bool ack_due_ = false;
  TimePoint ack_deadline_{};

  // Our packets.
  std::uint16_t next_local_ = 1;
  std::deque<Outgoing> outgoing_;
  bool keep_alive_allowed_ = false;

  std::vector<Bytes> datagrams_;
  std::vector<SessionEvent> events_;
};

}  // namespace orvanta::daemon::atem
