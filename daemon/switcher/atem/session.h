#pragma once
// The ATEM protocol session as pure logic: hello and handshake, cumulative acks, our reliable packets
// with their retransmission, keep-alive, starting again after silence or when the switcher asks, and
// the goodbye on either side.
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
  int ack_every = 16;                // ... or as soon as this many are waiting
  milliseconds hello_retry{1000};    // hello again while the switcher does not answer
  milliseconds refused_retry{5000};  // after "no free connection slot"
  milliseconds resend_after{60};     // our unacked packet goes again after this, for as long as it takes
  milliseconds keep_alive{500};      // our empty reliable packet when we sent nothing else
  // Nothing received, or none of our packets acked, for this long: the switcher is lost. Resends alone
  // never end a session sooner: a hiccup would open a new session and leave the old one holding one of
  // the switcher's few connection slots until it times out.
  milliseconds silence_limit{5000};
  std::size_t max_in_flight = 32;  // reliable packets sent and not yet acked
};

enum class SessionPhase {
  Idle,         // not started
  Hello,        // hello sent, waiting for the answer
  Established,  // handshake done; the state dump and updates arrive
};

// Datagrams to send, in order. A new session goes out from a new socket (a fresh source port), so that
// late packets of the old one cannot be taken for it: `earlier` belongs to the session before (its
// goodbye) and leaves from the old socket; `datagrams` from a new one when `new_session` is set.
struct Outbox {
  std::vector<Bytes> earlier;
  std::vector<Bytes> datagrams;
  bool new_session = false;
};

struct SessionEvent {
  enum class Kind {
    Handshaken,  // the switcher accepted us; a fresh state dump follows
    Payload,     // the payload of one reliable packet, in order, each delivered once
    Refused,     // the switcher has no free connection slot; we try again later
    Lost,        // the connection ended (text says why); a fresh hello follows
  };
  Kind kind;
  Bytes payload;                       // Payload
  std::string text;                    // Lost
  std::vector<std::uint16_t> unacked;  // Lost: our packets the switcher never acknowledged
};

class Session {
 public:
  explicit Session(SessionTimings timings = {}, std::uint32_t seed = std::random_device{}());

  // Begins (or begins again) with a hello under a new temporary session id.
  void start(TimePoint now);
  // Says goodbye to the switcher (when a session is up) and goes idle.
  void close();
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

  Outbox take_outbox();
  // Everything of take_outbox in order, for a link that has no sockets to change.
  std::vector<Bytes> take_outgoing();
  std::vector<SessionEvent> take_events();

 private:
  struct Outgoing {
    std::uint16_t id;
    Bytes payload;
    bool sent = false;
    TimePoint first_sent{};
    TimePoint last_sent{};
  };

  // Ends an established session with `goodbye` (ours, or the answer to the switcher's request).
  void restart(TimePoint now, std::string why, std::uint8_t goodbye);
  void send_hello(TimePoint now);
  void send_goodbye(std::uint8_t status, std::uint16_t session);
  void on_hello(const Packet& p, TimePoint now);
  void on_ack(std::uint16_t ack_id, TimePoint now);
  void on_retransmit_request(std::uint16_t from, TimePoint now);
  void on_reliable(const Packet& p, TimePoint now);
  void send_ack();
  void transmit(Outgoing& o, bool retransmit, TimePoint now);
  void send_waiting(TimePoint now);
  std::size_t in_flight() const;
  TimePoint unacked_since() const;

  SessionTimings t_;
  std::mt19937 rng_;
  SessionPhase phase_ = SessionPhase::Idle;
  std::uint16_t hello_session_ = 0;  // temporary id of our hello
  std::uint16_t session_id_ = 0;     // id in use: the temporary one until the switcher's arrives
  bool session_adopted_ = false;
  std::optional<std::uint16_t> previous_session_;  // packets of an ended session are ignored
  TimePoint hello_due_{};
  TimePoint last_received_{};
  TimePoint last_reliable_sent_{};
  TimePoint last_ack_{};  // the switcher's last ack of one of ours (or the handshake)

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
  std::optional<std::size_t> new_session_from_;  // index in datagrams_ of the newest session's hello
  std::vector<SessionEvent> events_;
};

}  // namespace orvanta::daemon::atem
