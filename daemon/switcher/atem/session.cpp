#include "switcher/atem/session.h"

#include <algorithm>
#include <utility>

namespace orvanta::daemon::atem {
namespace {

constexpr std::uint8_t kHelloRequestPayload[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kHelloAccepted = 0x02;
constexpr std::uint8_t kHelloNoSlot = 0x03;
constexpr std::uint8_t kHelloRestart = 0x04;  // from the switcher: a closing request; from us: goodbye
constexpr std::uint8_t kHelloClosed = 0x05;   // the answer to a closing request

std::uint16_t previous_packet_id(std::uint16_t id) {
  return static_cast<std::uint16_t>((id + kPacketIdModulo - 1) % kPacketIdModulo);
}

std::string seconds_text(milliseconds d) {
  const auto whole = d.count() / 1000;
  const auto tenths = (d.count() % 1000) / 100;
  return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + " s";
}

}  // namespace

Session::Session(SessionTimings timings, std::uint32_t seed) : t_(timings), rng_(seed) {}

void Session::start(TimePoint now) {
  previous_session_.reset();
  send_hello(now);
}

void Session::close() {
  if (phase_ == SessionPhase::Established) send_goodbye(kHelloRestart, session_id_);
  phase_ = SessionPhase::Idle;
  outgoing_.clear();
  keep_alive_allowed_ = false;
}

void Session::restart(TimePoint now, std::string why, std::uint8_t goodbye) {
  if (phase_ == SessionPhase::Established) {
    if (session_adopted_) previous_session_ = session_id_;
    // The hello below forgets our queue; whoever waits on one of these packets must learn it is gone.
    std::vector<std::uint16_t> unacked;
    for (const auto& o : outgoing_) unacked.push_back(o.id);
    events_.push_back({SessionEvent::Kind::Lost, {}, std::move(why), std::move(unacked)});
    // A switcher that still hears us frees the old session's slot at once instead of timing it out.
    send_goodbye(goodbye, session_id_);
  }
  send_hello(now);
}

void Session::send_goodbye(std::uint8_t status, std::uint16_t session) {
  const std::uint8_t payload[8] = {status, 0, 0, 0, 0, 0, 0, 0};
  datagrams_.push_back(build_packet({flags::kHello, session, 0, 0, 0}, payload));
}

void Session::send_hello(TimePoint now) {
  phase_ = SessionPhase::Hello;
  new_session_from_ = datagrams_.size();
  // Never 0, so that an answer cannot be confused with a packet that carries no session.
  hello_session_ = static_cast<std::uint16_t>(1 + rng_() % (kPacketIdModulo - 1));
  session_id_ = hello_session_;
  session_adopted_ = false;
  expected_remote_ = 1;
  acks_waiting_ = 0;
  ack_due_ = false;
  next_local_ = 1;
  outgoing_.clear();
  keep_alive_allowed_ = false;
  last_received_ = now;
  hello_due_ = now + t_.hello_retry;
  datagrams_.push_back(build_packet({flags::kHello, hello_session_, 0, 0, 0}, kHelloRequestPayload));
}

void Session::receive(ByteView datagram, TimePoint now) {
  if (phase_ == SessionPhase::Idle) return;
  const auto packet = parse_packet(datagram);
  if (!packet) return;
  const PacketHeader& h = packet->header;
  if (h.has(flags::kHello)) {
    on_hello(*packet, now);
    return;
  }
  if (phase_ != SessionPhase::Established) return;
  if (!session_adopted_) {
    // Late packets of the lost session are ignored, but a switcher that rebooted may hand out the
    // same session id again: its fresh dump starts at packet 1, so that one is taken as the new start.
    const bool fresh_start = h.has(flags::kReliable) && h.packet_id == 1;
    if (previous_session_ && h.session_id == *previous_session_ && !fresh_start) return;
    session_id_ = h.session_id;
    session_adopted_ = true;
  } else if (h.session_id != session_id_) {
    return;
  }
  last_received_ = now;
  if (h.has(flags::kAckReply)) on_ack(h.ack_id, now);
  if (h.has(flags::kRetransmitRequest)) {
    on_retransmit_request(h.retransmit_from, now);
    if (phase_ != SessionPhase::Established) return;
  }
  if (h.has(flags::kReliable)) on_reliable(*packet, now);
  send_waiting(now);
}

void Session::on_hello(const Packet& p, TimePoint now) {
  if (p.payload.empty()) return;
  const std::uint8_t status = p.payload[0];
  if (phase_ == SessionPhase::Established) {
    if (status == kHelloRestart) {
      // A late request of a session already ended must not end this one.
      if (previous_session_ && p.header.session_id == *previous_session_) return;
      restart(now, "the switcher asked to restart the connection", kHelloClosed);
    } else if (status == kHelloAccepted && p.header.session_id == hello_session_ && !session_adopted_) {
      // Our handshake ack was lost and the switcher answered again.
      datagrams_.push_back(build_packet({flags::kAckReply, hello_session_, 0, 0, 0}));
    }
    return;
  }
  if (p.header.session_id != hello_session_) return;
  switch (status) {
    case kHelloAccepted:
      datagrams_.push_back(build_packet({flags::kAckReply, hello_session_, 0, 0, 0}));
      phase_ = SessionPhase::Established;
      last_received_ = now;
      last_reliable_sent_ = now;
      last_ack_ = now;
      events_.push_back({SessionEvent::Kind::Handshaken, {}, {}, {}});
      break;
    case kHelloNoSlot:
      events_.push_back({SessionEvent::Kind::Refused, {}, {}, {}});
      hello_due_ = now + t_.refused_retry;
      break;
    case kHelloRestart:
      send_hello(now);
      break;
    default:
      break;
  }
}

void Session::on_ack(std::uint16_t ack_id, TimePoint now) {
  // Acks are cumulative; one that names no packet of ours in flight is stale or junk.
  const auto it = std::find_if(outgoing_.begin(), outgoing_.end(),
                               [&](const Outgoing& o) { return o.sent && o.id == ack_id; });
  if (it == outgoing_.end()) return;
  outgoing_.erase(outgoing_.begin(), it + 1);
  last_ack_ = now;
}

void Session::on_retransmit_request(std::uint16_t from, TimePoint now) {
  from %= kPacketIdModulo;
  auto it = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) { return o.id == from; });
  if (it == outgoing_.end()) {
    // Asking for the packet we have not sent yet means the switcher has everything.
    if (from == next_local_) return;
    restart(now, "the switcher asked again for a packet that is no longer held", kHelloRestart);
    return;
  }
  for (; it != outgoing_.end() && it->sent; ++it) transmit(*it, true, now);
}

void Session::on_reliable(const Packet& p, TimePoint now) {
  const std::uint16_t id = p.header.packet_id;
  if (id == expected_remote_) {
    expected_remote_ = next_packet_id(expected_remote_);
    if (!p.payload.empty())
      events_.push_back({SessionEvent::Kind::Payload, Bytes(p.payload.begin(), p.payload.end()), {}, {}});
    if (acks_waiting_++ == 0) {
      ack_due_ = true;
      ack_deadline_ = now + t_.ack_delay;
    }
    if (acks_waiting_ >= t_.ack_every) send_ack();
  } else if (packet_id_before(id, expected_remote_)) {
    // A resend of something we had: our ack was lost, so say it again now.
    send_ack();
  }
  // Packets from beyond a gap are dropped unacked; the switcher sends them again.
}

void Session::send_ack() {
  datagrams_.push_back(build_packet({flags::kAckReply, session_id_, previous_packet_id(expected_remote_), 0, 0}));
  acks_waiting_ = 0;
  ack_due_ = false;
}

void Session::transmit(Outgoing& o, bool retransmit, TimePoint now) {
  const auto f = static_cast<std::uint8_t>(flags::kReliable | (retransmit ? flags::kRetransmit : 0));
  datagrams_.push_back(build_packet({f, session_id_, 0, 0, o.id}, o.payload));
  if (!o.sent) o.first_sent = now;
  o.sent = true;
  o.last_sent = now;
  last_reliable_sent_ = now;
}

TimePoint Session::unacked_since() const {
  // Counted from the last ack, as our pings leave something to ack at least every keep-alive; when
  // we sent nothing for longer (before the dump was complete), from a keep-alive before our oldest
  // waiting packet left, so that our own quiet is never held against the switcher.
  return std::max(last_ack_, outgoing_.front().first_sent - t_.keep_alive);
}

std::size_t Session::in_flight() const {
  return static_cast<std::size_t>(std::count_if(outgoing_.begin(), outgoing_.end(), [](const Outgoing& o) { return o.sent; }));
}

void Session::send_waiting(TimePoint now) {
  std::size_t flying = in_flight();
  for (auto& o : outgoing_) {
    if (flying >= t_.max_in_flight) break;
    if (o.sent) continue;
    transmit(o, false, now);
    ++flying;
  }
}

std::optional<std::uint16_t> Session::send_reliable(ByteView payload, TimePoint now) {
  if (phase_ != SessionPhase::Established) return std::nullopt;
  if (payload.size() + kHeaderSize > kMaxSendDatagram) return std::nullopt;
  const std::uint16_t id = next_local_;
  next_local_ = next_packet_id(next_local_);
  outgoing_.push_back({id, Bytes(payload.begin(), payload.end())});
  send_waiting(now);
  return id;
}

bool Session::outstanding(std::uint16_t packet_id) const {
  return std::any_of(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) { return o.id == packet_id; });
}

void Session::tick(TimePoint now) {
  switch (phase_) {
    case SessionPhase::Idle:
      return;
    case SessionPhase::Hello:
      if (now >= hello_due_) {
        hello_due_ = now + t_.hello_retry;
        datagrams_.push_back(build_packet({flags::kHello, hello_session_, 0, 0, 0}, kHelloRequestPayload));
      }
      return;
    case SessionPhase::Established:
      break;
  }
  if (now - last_received_ >= t_.silence_limit) {
    restart(now, "nothing heard from the switcher for " + seconds_text(t_.silence_limit), kHelloRestart);
    return;
  }
  if (!outgoing_.empty() && outgoing_.front().sent && now - unacked_since() >= t_.silence_limit) {
    restart(now, "the switcher acknowledged none of our packets for " + seconds_text(t_.silence_limit),
            kHelloRestart);
    return;
  }
  if (ack_due_ && now >= ack_deadline_) send_ack();
  if (!outgoing_.empty() && outgoing_.front().sent && now - outgoing_.front().last_sent >= t_.resend_after) {
    for (auto& o : outgoing_) {
      if (!o.sent) break;
      transmit(o, true, now);
    }
  }
  send_waiting(now);
  if (keep_alive_allowed_ && now - last_reliable_sent_ >= t_.keep_alive) send_reliable({}, now);
}

TimePoint Session::next_deadline() const {
  switch (phase_) {
    case SessionPhase::Idle:
      return TimePoint::max();
    case SessionPhase::Hello:
      return hello_due_;
    case SessionPhase::Established:
      break;
  }
  TimePoint due = last_received_ + t_.silence_limit;
  if (ack_due_) due = std::min(due, ack_deadline_);
  if (!outgoing_.empty() && outgoing_.front().sent) {
    due = std::min(due, outgoing_.front().last_sent + t_.resend_after);
    due = std::min(due, unacked_since() + t_.silence_limit);
  }
  if (keep_alive_allowed_) due = std::min(due, last_reliable_sent_ + t_.keep_alive);
  return due;
}

Outbox Session::take_outbox() {
  Outbox out;
  auto all = std::exchange(datagrams_, {});
  if (const auto from = std::exchange(new_session_from_, std::nullopt)) {
    out.new_session = true;
    const auto split = all.begin() + static_cast<std::ptrdiff_t>(*from);
    out.earlier.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(split));
    all.erase(all.begin(), split);
  }
  out.datagrams = std::move(all);
  return out;
}

std::vector<Bytes> Session::take_outgoing() {
  new_session_from_.reset();
  return std::exchange(datagrams_, {});
}

std::vector<SessionEvent> Session::take_events() { return std::exchange(events_, {}); }

}  // namespace orvanta::daemon::atem
