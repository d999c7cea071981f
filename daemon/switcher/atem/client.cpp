/*
 * Joins the protocol session to the switcher model, the animation frames and one macro upload. A
 * datagram or tick goes through the session first, then its events change the model, the upload
 * and the notices, and last flush_frames sends what waits in pending_ if nothing is in flight. A
 * submitted box moves from pending_ into a packet noted in frame_packets_ and into last_sent_,
 * which stands in for the model until the switcher reports the box. Nothing here locks, so the
 * caller must keep calls from overlapping.
 */
#include "switcher/atem/client.h"

#include <algorithm>

namespace orvanta::daemon::atem {

AtemClient::AtemClient(SessionTimings timings, std::uint32_t seed) : session_(timings, seed) {}

void AtemClient::start(TimePoint now) {
  fail_upload("The connection to the ATEM switcher started again");
  model_.reset();
  forget_frames();
  session_.start(now);
}

void AtemClient::close() {
  fail_upload("The connection to the ATEM switcher was closed");
  session_.close();
  connected_ = false;
  model_.reset();
  forget_frames();
}

void AtemClient::receive(ByteView datagram, TimePoint now) {
  session_.receive(datagram, now);
  // Events come before the flush because an ack in this datagram may free the way for the frame
  // waiting behind it.
  handle_session_events(now);
  flush_frames(now);
}

void AtemClient::tick(TimePoint now) {
  session_.tick(now);
  handle_session_events(now);
  flush_frames(now);
}

void AtemClient::handle_session_events(TimePoint now) {
  for (auto& e : session_.take_events()) {
    switch (e.kind) {
      case SessionEvent::Kind::Handshaken:
        model_.reset();
        forget_frames();
        break;
      case SessionEvent::Kind::Payload:
        apply_payload(e.payload, now);
        break;
      case SessionEvent::Kind::Refused:
        notices_.push_back({ClientNotice::Kind::Refused, "no free connection slot"});
        break;
      case SessionEvent::Kind::Lost:
        fail_upload("The connection to the ATEM switcher dropped");
        model_.reset();
        // Must run before forget_frames, which clears the two maps it reads.
        mark_undelivered(e.unacked);
        forget_frames();
        // A loss before the state dump was complete gives no Disconnected, because no Connected
        // went out for it.
        if (connected_) {
          connected_ = false;
          notices_.push_back({ClientNotice::Kind::Disconnected, e.text});
        }
        break;
    }
  }
}

void AtemClient::apply_payload(ByteView payload, TimePoint now) {
  for (const auto& command : split_commands(payload)) {
    const auto applied = model_.apply(command);
    if (upload_ && !upload_->finished()) {
      send_for_upload(upload_->on_command(command), now);
      if (applied.macro) send_for_upload(upload_->on_slot(*applied.macro), now);
    }
    // A report that comes while a packet is in flight or a newer value is pending may be older
    // than what we set, so last_sent_ then stays the base for the next frame.
    if (applied.box && !frame_in_flight(applied.box->first) && !pending_.contains(*applied.box)) {
      // The switcher's report is the truth again for this box.
      last_sent_.erase(*applied.box);
    }
    if (applied.init_complete && !connected_) {
      connected_ = true;
      session_.allow_keep_alive(true);
      notices_.push_back({ClientNotice::Kind::Connected, {}});
    }
  }
}

void AtemClient::forget_frames() {
  pending_.clear();
  last_sent_.clear();
  frame_packets_.clear();
}

// An entry outlives its ack, so only the session can tell whether the packet still waits.
bool AtemClient::frame_in_flight(int engine) const {
  const auto it = frame_packets_.find(engine);
  return it != frame_packets_.end() && session_.outstanding(it->second);
}

void AtemClient::mark_undelivered(const std::vector<std::uint16_t>& unacked) {
  for (const auto& [key, box] : pending_) undelivered_engines_.insert(key.first);
  for (const auto& [engine, packet] : frame_packets_)
    if (std::find(unacked.begin(), unacked.end(), packet) != unacked.end()) undelivered_engines_.insert(engine);
}

FrameDelivery AtemClient::frame_delivery(int engine) const {
  if (undelivered_engines_.contains(engine)) return FrameDelivery::Lost;
  if (frame_in_flight(engine)) return FrameDelivery::Waiting;
  // Keys sort by engine, then box. With only {1, 2} pending, engine 0 finds that key here, sees
  // that it belongs to engine 1 and counts as delivered.
  const auto first = pending_.lower_bound({engine, 0});
  if (first != pending_.end() && first->first.first == engine) return FrameDelivery::Waiting;
  return FrameDelivery::Delivered;
}

bool AtemClient::any_frame_in_flight() const {
  return std::any_of(frame_packets_.begin(), frame_packets_.end(),
                     [&](const auto& entry) { return session_.outstanding(entry.second); });
}

void AtemClient::hold_frames() { ++holds_; }

// Two holds need two releases before anything goes out; a release too many leaves the count at 0.
void AtemClient::release_frames(TimePoint now) {
  if (holds_ > 0) --holds_;
  flush_frames(now);
}

bool AtemClient::frames_outstanding() const {
  return !pending_.empty() || any_frame_in_flight();
}

// Success means the frame was accepted, not that it arrived: frame_delivery tells that.
Status AtemClient::submit_frame(int engine, const FrameChanges& changes, TimePoint now) {
  if (!connected_) return Error{"The ATEM switcher is not connected."};
  const int count = model_.super_source_count();
  if (count == 0) {
    const std::string name = model_.product() ? model_.product()->name : "The connected switcher";
    return Error{name + " has no SuperSource."};
  }
  if (engine < 0 || engine >= count)
    return Error{"The switcher has no SuperSource " + std::to_string(engine + 1) + "."};
  // Every box is checked before pending_ changes, so a refused frame leaves nothing half queued.
  for (const auto& change : changes)
    if (change.box_id < 0 || change.box_id >= kBoxesPerSuperSource)
      return Error{"SuperSource box " + std::to_string(change.box_id + 1) + " does not exist."};
  undelivered_engines_.erase(engine);
  // Merging is per box: if box 0 waits at x 100 and a new frame brings x 200, only 200 goes out,
  // while a waiting box 1 that the new frame does not name is kept.
  for (const auto& change : changes) pending_[{engine, change.box_id}] = wire_from_box_state(change.state);
  flush_frames(now);
  return success();
}

void AtemClient::flush_frames(TimePoint now) {
  if (!connected_ || pending_.empty() || holds_ > 0 || any_frame_in_flight()) return;
  const auto version = model_.version().value_or(protocol::k2_30);
  // The base for the new packet is what we last sent, else the switcher's report, which may lag
  // behind.
  const auto current = [&](BoxKey key) -> std::optional<WireBox> {
    if (auto it = last_sent_.find(key); it != last_sent_.end()) return it->second;
    return model_.wire_box(key.first, key.second);
  };
  std::set<int> engines;
  for (const auto& [key, box] : pending_) engines.insert(key.first);
  const auto frame = build_frame_payload(std::exchange(pending_, {}), current, version);
  // With the old ids gone, an engine whose boxes need no command counts as delivered.
  for (const int engine : engines) frame_packets_.erase(engine);
  if (frame.payload.empty()) return;
  for (const auto& piece : split_at_commands(frame.payload, kMaxSendDatagram - kHeaderSize)) {
    const auto id = session_.send_reliable(piece, now);
    // Every engine of the frame counts as lost, even if an earlier piece went out, and last_sent_
    // stays as it was.
    if (!id) {
      for (const int engine : engines) undelivered_engines_.insert(engine);
      return;
    }
    // Each engine waits for the last piece that holds one of its boxes; acks are cumulative.
    for (const auto& command : split_commands(piece)) {
      const auto decoded = decode_box_command(command.body, version);
      if (decoded) frame_packets_[decoded->super_source] = *id;
    }
  }
  for (const auto& [key, box] : frame.written) last_sent_[key] = box;
}

std::optional<Refusal> AtemClient::start_macro_upload(const MacroUpload& upload, TimePoint now) {
  if (!connected_) return Refusal{RefusalKind::NotReady, "The switcher is not connected yet."};
  // A finished job also blocks a new one until its outcome is taken.
  if (upload_) {
    return Refusal{RefusalKind::NotReady, "The switcher is still storing another macro (in " + macro_slot_text(upload_->index()) +
                                              "); try again when it is done."};
  }
  upload_.emplace(next_transfer_id_, upload);
  // Any u16 will do, a new one for each transfer, so that late answers to an old one are not taken for it.
  next_transfer_id_ = static_cast<std::uint16_t>(next_transfer_id_ + 1);
  // If sending fails here the caller still gets nullopt; the failure comes later as the upload's
  // outcome.
  send_for_upload(upload_->start(), now);
  return std::nullopt;
}

std::optional<Outcome<MacroSlot>> AtemClient::take_macro_upload_outcome() {
  if (!upload_ || !upload_->finished()) return std::nullopt;
  auto outcome = *upload_->outcome();
  upload_.reset();
  return outcome;
}

void AtemClient::abandon_macro_upload(Refusal why, TimePoint now) {
  if (!upload_) return;
  const auto farewell = upload_->abandon(std::move(why));
  if (connected_) send_for_upload(farewell, now);
}

void AtemClient::send_for_upload(const std::vector<Bytes>& payloads, TimePoint now) {
  for (const auto& payload : payloads) {
    if (!session_.send_reliable(payload, now)) {
      fail_upload("The connection to the ATEM switcher dropped");
      return;
    }
  }
}

void AtemClient::fail_upload(const std::string& why) {
  if (!upload_ || upload_->finished()) return;
  // The messages abandon returns are dropped, since the callers have lost or are ending the
  // connection.
  upload_->abandon(Refusal{RefusalKind::Unreachable, why + " while the macro was being stored in " + macro_slot_text(upload_->index()) +
                                                         "; look at the slot on the switcher before storing it again."});
}

std::optional<Refusal> AtemClient::run_macro(int index, TimePoint now) {
  if (!connected_) return Refusal{RefusalKind::NotReady, "The switcher is not connected yet."};
  Bytes payload;
  encode_macro_action(payload, {index, MacroActionKind::Run});
  // Success means the session took the packet, not that the macro ran.
  if (!session_.send_reliable(payload, now)) return Refusal{RefusalKind::Unreachable, "The connection to the ATEM switcher dropped."};
  return std::nullopt;
}

}  // namespace orvanta::daemon::atem
