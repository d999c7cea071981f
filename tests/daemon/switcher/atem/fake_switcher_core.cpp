/*
 * Plays the switcher's end of the session with no socket or clock of its own: callers pass in
 * datagrams and the time, then collect replies from an outgoing queue. A hello gets an answer, the
 * client's ack of that answer establishes the session and queues the whole dump, and client
 * packets sent reliably are then taken strictly in order. Box commands update the box table and
 * are echoed, while other commands go to the macro pool. Reliable sends wait in a queue until a
 * cumulative ack covers them; tick resends them, sends pings and releases a held answer.
 */
#include "fake_switcher_core.h"

#include <algorithm>

#include "switcher/atem/command_frame.h"

namespace orvanta::daemon::atem::testing {

FakeSwitcherCore::FakeSwitcherCore(std::vector<Bytes> dump) : dump_(std::move(dump)) {
  macros.load_dump(dump_);
  // The dump's own version and boxes are the fake's starting state.
  for (const auto& payload : dump_) {
    for (const auto& c : split_commands(payload)) {
      // Box states are decoded with version_, so a _ver affects only the SSBP commands after it.
      // One that cannot be decoded leaves the version as it was.
      if (c.name == "_ver") version_ = decode_version(c.body).value_or(version_);
      if (c.name == "SSBP")
        if (auto m = decode_box_state(c.body, version_)) boxes_[{m->super_source, m->box}] = m->fields;
    }
  }
}

void FakeSwitcherCore::emit(Bytes datagram, TimePoint now) {
  // The datagram is discarded, but send_reliable has already put its copy in unacked_, so tick can
  // still send it once silent is cleared.
  if (silent) return;
  out_.push_back(std::move(datagram));
  last_emitted_at = now;
}

void FakeSwitcherCore::send_reliable(Bytes payload, TimePoint now) {
  const std::uint16_t id = next_id_;
  next_id_ = next_packet_id(next_id_);
  Bytes d = build_packet({flags::kReliable, session_, 0, 0, id}, payload);
  // Queue the copy before emit moves d away. A resend changes last_sent only, so ack_delays
  // measures from the first send.
  unacked_.push_back({id, d, now, now});
  emit(std::move(d), now);
}

void FakeSwitcherCore::set_box(int super_source, int box, const WireBox& fields, TimePoint now) {
  boxes_[{super_source, box}] = fields;
  Bytes payload;
  encode_box_state(payload, {super_source, box, fields}, version_);
  send_reliable(std::move(payload), now);
}

void FakeSwitcherCore::ask_restart(TimePoint now) {
  Bytes payload = {0x04, 0, 0, 0, 0, 0, 0, 0};
  emit(build_packet({flags::kHello, session_, 0, 0, 0}, payload), now);
  // session_ keeps its value, so the client's 0x05 answer still matches and is counted although
  // the session is over.
  established_ = false;
  unacked_.clear();
  held_answer_.reset();
}

void FakeSwitcherCore::receive(ByteView datagram, TimePoint now) {
  const auto p = parse_packet(datagram);
  if (!p) return;
  const auto& h = p->header;
  const int hello_status_byte = h.has(flags::kHello) && !p->payload.empty() ? p->payload[0] : -1;
  if (hello_status_byte == 0x01) ++hellos_received;
  if (silent) return;
  if (hello_status_byte == 0x04 || hello_status_byte == 0x05) {
    if (hello_status_byte == 0x04 && established_ && h.session_id == session_) ++closes_received;
    if (hello_status_byte == 0x05 && h.session_id == session_) ++close_answers_received;
    if (h.session_id == session_) {
      established_ = false;
      unacked_.clear();
      held_answer_.reset();
    }
    return;
  }
  if (h.has(flags::kHello)) {
    hello_session_ = h.session_id;
    established_ = false;
    unacked_.clear();
    held_answer_.reset();
    Bytes payload = {hello_status, 0, 0, 0, 0, 0, 0, 0};
    // Repeated hellos also take a new number. The first makes the counter 0x2B, so payload bytes 2
    // and 3 are 00 2B and the session id becomes 0x802B.
    ++session_counter_;
    payload[2] = static_cast<std::uint8_t>(session_counter_ >> 8);
    payload[3] = static_cast<std::uint8_t>(session_counter_ & 0xFF);
    emit(build_packet({flags::kHello, hello_session_, 0, 0, 0}, payload), now);
    return;
  }
  if (!established_) {
    // The client's ack of our hello: the dump begins under the new session id.
    if (h.session_id != hello_session_ || !h.has(flags::kAckReply) || hello_status != 0x02) return;
    established_ = true;
    ++handshakes;
    // Session id and packet ids must be set before the dump is queued, because send_reliable
    // writes them into each packet.
    session_ = static_cast<std::uint16_t>(0x8000 | session_counter_);
    next_id_ = 1;
    expected_ = 1;
    for (const auto& payload : dump_) send_reliable(payload, now);
    last_ping_ = now;
    return;
  }
  if (h.session_id != session_) return;
  if (h.has(flags::kAckReply)) {
    // Acks are cumulative: with 1 to 5 unacked, an ack of 3 clears 1, 2 and 3. An id that is not
    // in the queue clears nothing.
    const auto it = std::find_if(unacked_.begin(), unacked_.end(), [&](const Sent& s) { return s.id == h.ack_id; });
    if (it != unacked_.end()) {
      for (auto acked = unacked_.begin(); acked != it + 1; ++acked) ack_delays.push_back(now - acked->first_sent);
      unacked_.erase(unacked_.begin(), it + 1);
    }
  }
  if (h.has(flags::kReliable)) on_client_reliable(*p, now);
}

void FakeSwitcherCore::on_client_reliable(const Packet& p, TimePoint now) {
  const std::uint16_t id = p.header.packet_id;
  if (p.header.has(flags::kRetransmit)) ++retransmits_received;
  if (!ack_client) return;
  // Any ack now would confirm the held frame early (acks are cumulative); the client sends again.
  if (held_answer_) return;
  if (id != expected_) {
    if (packet_id_before(expected_, id)) {
      // A gap: ask for what is missing.
      ++retransmit_requests_sent;
      emit(build_packet({flags::kRetransmitRequest, session_, 0, expected_, 0}), now);
    } else {
      // An old packet came again, so repeat the ack of the last one taken. Adding 0x7FFF modulo
      // 0x8000 subtracts one without going negative: expected 5 acks 4, expected 0 acks 0x7FFF.
      emit(build_packet({flags::kAckReply, session_, static_cast<std::uint16_t>((expected_ + 0x7FFF) % 0x8000), 0, 0}),
           now);
      last_ack_at = now;
    }
    return;
  }
  expected_ = next_packet_id(expected_);
  if (p.payload.empty()) {
    emit(build_packet({flags::kAckReply, session_, id, 0, 0}), now);
    last_ack_at = now;
    ++pings_received;
    return;
  }
  ReceivedFrame frame{now, id, {}};
  Bytes echo;
  std::vector<Bytes> macro_answers;
  for (const auto& c : split_commands(p.payload)) {
    if (c.name != "CSBP") {
      for (auto& answer : macros.on_command(c)) macro_answers.push_back(std::move(answer));
      continue;
    }
    const auto command = decode_box_command(c.body, version_);
    if (!command) continue;
    frame.commands.push_back(*command);
    // An unknown box starts from defaults. Only masked fields change, but the echo carries the
    // whole box.
    WireBox& box = boxes_[{command->super_source, command->box}];
    const auto& f = command->fields;
    const auto m = command->mask;
    if (m & box_mask::kEnabled) box.enabled = f.enabled;
    if (m & box_mask::kSource) box.source = f.source;
    if (m & box_mask::kX) box.x = f.x;
    if (m & box_mask::kY) box.y = f.y;
    if (m & box_mask::kSize) box.size = f.size;
    if (m & box_mask::kCropped) box.cropped = f.cropped;
    if (m & box_mask::kCropTop) box.crop_top = f.crop_top;
    if (m & box_mask::kCropBottom) box.crop_bottom = f.crop_bottom;
    if (m & box_mask::kCropLeft) box.crop_left = f.crop_left;
    if (m & box_mask::kCropRight) box.crop_right = f.crop_right;
    encode_box_state(echo, {command->super_source, command->box, box}, version_);
  }
  if (!macro_answers.empty()) {
    emit(build_packet({flags::kAckReply, session_, id, 0, 0}), now);
    last_ack_at = now;
    for (auto& answer : macro_answers) send_reliable(std::move(answer), now);
    return;
  }
  const bool took_frame = !frame.commands.empty();
  if (took_frame) frames.push_back(std::move(frame));
  // The frame is recorded and its boxes updated before the predicate runs, so the predicate sees
  // the state this frame produced.
  if (took_frame && is_last_frame && is_last_frame(*this)) {
    if (silent_after_last_frame) {
      silent = true;
      return;
    }
    held_answer_ = HeldAnswer{now + last_frame_ack_delay, id, std::move(echo)};  // answered by tick
    return;
  }
  answer_frame(id, std::move(echo), now);
}

void FakeSwitcherCore::answer_frame(std::uint16_t id, Bytes echo, TimePoint now) {
  emit(build_packet({flags::kAckReply, session_, id, 0, 0}), now);
  last_ack_at = now;
  if (echo_boxes && !echo.empty()) send_reliable(std::move(echo), now);
}

void FakeSwitcherCore::tick(TimePoint now) {
  if (held_answer_ && now >= held_answer_->due) {
    HeldAnswer held = std::move(*std::exchange(held_answer_, std::nullopt));
    answer_frame(held.id, std::move(held.echo), now);
    last_frame_acked_at = now;
  }
  if (established_ && ping_every && now - last_ping_ >= *ping_every) {
    last_ping_ = now;
    send_reliable({}, now);
  }
  // The oldest packet's timer decides for the whole queue: once it is due, younger packets are
  // resent with it, in order.
  if (unacked_.empty() || now - unacked_.front().last_sent < resend_after) return;
  for (auto& s : unacked_) {
    Bytes d = s.datagram;
    // The flags sit above the low three bits of byte 0, hence the shift. Marking a copy keeps the
    // stored datagram as first sent.
    d[0] = static_cast<std::uint8_t>(d[0] | (flags::kRetransmit << 3));
    s.last_sent = now;
    emit(std::move(d), now);
  }
}

}  // namespace orvanta::daemon::atem::testing
