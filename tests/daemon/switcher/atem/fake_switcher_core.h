#pragma once
// The switcher side of the protocol for tests, as clock-driven logic: answers the hello, replays a
// captured state dump packet by packet with proper headers, acks what the client sends, resends its
// own unacked packets, echoes an SSBP for every CSBP it receives, and keeps a macro pool that takes
// uploads (fake_macro_pool.h). The UDP wrapper and the in-memory tests both drive it.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "fake_macro_pool.h"
#include "switcher/atem/commands.h"
#include "switcher/atem/packet.h"

namespace orvanta::daemon::atem::testing {

using TimePoint = std::chrono::steady_clock::time_point;

struct ReceivedFrame {
  TimePoint at;
  std::uint16_t packet_id;
  std::vector<BoxCommand> commands;
};

class FakeSwitcherCore {
 public:
  explicit FakeSwitcherCore(std::vector<Bytes> dump);

  void receive(ByteView datagram, TimePoint now);
  void tick(TimePoint now);
  std::vector<Bytes> take_outgoing() { return std::exchange(out_, {}); }

  // Controls.
  std::uint8_t hello_status = 0x02;  // 0x03: no free connection slot
  bool silent = false;               // answers nothing (it still counts hellos), as a switcher gone away
  bool echo_boxes = true;
  bool ack_client = true;                               // false: takes in nothing the client sends reliably, and acks none of it
  std::optional<std::chrono::milliseconds> ping_every;  // our own empty reliable packets while established
  std::chrono::milliseconds resend_after{40};
  // Picks out the frame a test cares about, looking at the boxes just after the frame was taken.
  // That frame's ack (and its SSBP echo) goes out on the first tick `last_frame_ack_delay` later,
  // and nothing of the client's is acked meanwhile; or never, when `silent_after_last_frame` makes
  // the switcher fall silent first. last_frame_acked_at says when the ack went.
  std::function<bool(const FakeSwitcherCore&)> is_last_frame;
  std::chrono::milliseconds last_frame_ack_delay{0};
  bool silent_after_last_frame = false;
  void ask_restart(TimePoint now);  // a closing request: a hello with status 0x04
  void send_reliable(Bytes payload, TimePoint now);
  // Changes a box as another panel would, and reports it.
  void set_box(int super_source, int box, const WireBox& fields, TimePoint now);

  // The macro pool, its switches and what passed.
  FakeMacroPool macros;

  // Observations.
  int hellos_received = 0;                   // the client's connection requests (a hello with status 0x01)
  int closes_received = 0;                   // the client's goodbyes (0x04) for the session in use
  int close_answers_received = 0;            // the client's answers (0x05) to our closing request
  std::optional<TimePoint> last_emitted_at;  // the last datagram that went out
  std::optional<TimePoint> last_ack_at;      // the last ack of a client packet
  int handshakes = 0;
  int retransmits_received = 0;
  int retransmit_requests_sent = 0;
  int pings_received = 0;
  std::vector<ReceivedFrame> frames;                            // every in-order client packet that held CSBPs
  std::vector<std::chrono::steady_clock::duration> ack_delays;  // from our first send to the client's ack
  std::uint16_t session_id() const { return session_; }
  ProtocolVersion version() const { return version_; }
  const std::map<std::pair<int, int>, WireBox>& boxes() const { return boxes_; }
  bool all_acked() const { return unacked_.empty(); }
  std::optional<TimePoint> last_frame_acked_at;

 private:
  struct Sent {
    std::uint16_t id;
    Bytes datagram;
    TimePoint last_sent;
    TimePoint first_sent;
  };
  void on_client_reliable(const Packet& p, TimePoint now);
  void emit(Bytes datagram, TimePoint now);
  void answer_frame(std::uint16_t id, Bytes echo, TimePoint now);

  struct HeldAnswer {
    TimePoint due;
    std::uint16_t id;
    Bytes echo;
  };
  std::optional<HeldAnswer> held_answer_;

  std::vector<Bytes> dump_;
  ProtocolVersion version_ = protocol::k2_30;
  std::map<std::pair<int, int>, WireBox> boxes_;
  std::uint16_t hello_session_ = 0;
  std::uint16_t session_ = 0;
  bool established_ = false;
  std::uint16_t next_id_ = 1;
  std::uint16_t expected_ = 1;
  std::deque<Sent> unacked_;
  std::vector<Bytes> out_;
  std::uint16_t session_counter_ = 0x2a;
  TimePoint last_ping_{};
};

}  // namespace orvanta::daemon::atem::testing
