#include "switcher/atem/client.h"

namespace orvanta::daemon::atem {

AtemClient::AtemClient(SessionTimings timings, std::uint32_t seed) : session_(timings, seed) {}

void AtemClient::start(TimePoint now) {
  model_.reset();
  forget_frames();
  session_.start(now);
}

void AtemClient::receive(ByteView datagram, TimePoint now) {
  session_.receive(datagram, now);
  handle_session_events(now);
  flush_frames(now);
}

void AtemClient::tick(TimePoint now) {
  session_.tick(now);
  handle_session_events(now);
  flush_frames(now);
}

void AtemClient::handle_session_events(TimePoint) {
  for (auto& e : session_.take_events()) {
    switch (e.kind) {
      case SessionEvent::Kind::Handshaken:
        model_.reset();
        forget_frames();
        break;
      case SessionEvent::Kind::Payload:
        apply_payload(e.payload);
        break;
      case SessionEvent::Kind::Refused:
        notices_.push_back({ClientNotice::Kind::Refused, "no free connection slot"});
        break;
      case SessionEvent::Kind::Lost:
        model_.reset();
        forget_frames();
        if (connected_) {
          connected_ = false;
          notices_.push_back({ClientNotice::Kind::Disconnected, e.text});
        }
        break;
    }
  }
}

void AtemClient::apply_payload(ByteView payload) {
  for (const auto& command : split_commands(payload)) {
    const auto applied = model_.apply(command);
    if (applied.box && !frame_in_flight() && !pending_.contains(*applied.box)) {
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
  frame_packet_.reset();
}

bool AtemClient::frame_in_flight() const { return frame_packet_ && session_.outstanding(*frame_packet_); }

bool AtemClient::frames_outstanding() const { return frame_in_flight() || !pending_.empty(); }

Status AtemClient::submit_frame(int engine, const FrameChanges& changes, TimePoint now) {
  if (!connected_) return Error{"The ATEM switcher is not connected."};
  const int count = model_.super_source_count();
  if (count == 0) {
    const std::string name = model_.product() ? model_.product()->name : "The connected switcher";
    return Error{name + " has no SuperSource."};
  }
  if (engine < 0 || engine >= count)
    return Error{"The switcher has no SuperSource " + std::to_string(engine + 1) + "."};
  for (const auto& change : changes)
    if (change.box_id < 0 || change.box_id >= kBoxesPerSuperSource)
      return Error{"SuperSource box " + std::to_string(change.box_id + 1) + " does not exist."};
  for (const auto& change : changes) pending_[{engine, change.box_id}] = wire_from_box_state(change.state);
  flush_frames(now);
  return Status::success();
}

void AtemClient::flush_frames(TimePoint now) {
  if (!connected_ || pending_.empty() || frame_in_flight()) return;
  frame_packet_.reset();
  const auto version = model_.version().value_or(protocol::k2_30);
  auto frame = build_frame_payload(
      pending_,
      [&](BoxKey key) -> std::optional<WireBox> {
        if (auto it = last_sent_.find(key); it != last_sent_.end()) return it->second;
        return model_.wire_box(key.first, key.second);
      },
      version);
  pending_.clear();
  if (frame.payload.empty()) return;
  frame_packet_ = session_.send_reliable(frame.payload, now);
  if (!frame_packet_) return;
  for (auto& [key, box] : frame.written) last_sent_[key] = box;
}

}  // namespace orvanta::daemon::atem
