#pragma once
// One ATEM connection as pure logic: the protocol session, the switcher's state built from what it
// sends, and the pacing of animation frames. Frames go out one packet each, the boxes of every
// SuperSource engine together, and never more than one frame ahead of the switcher's acks: while
// one is unacked, later frames merge into the next packet with the latest value winning, so stale
// intermediate frames are dropped and the last always arrives. A frame too large for one datagram
// is split at command boundaries; its pieces travel as one frame.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "switcher/atem/frame_packet.h"
#include "switcher/atem/macro_upload.h"
#include "switcher/atem/session.h"
#include "switcher/atem/state_model.h"
#include "switcher/switcher.h"

namespace orvanta::daemon::atem {

struct ClientNotice {
  enum class Kind {
    Connected,     // the state dump is complete
    Disconnected,  // the connection ended; text says why; a new hello is on its way
    Refused,       // "no free connection slot"
  };
  Kind kind;
  std::string text;
};

// Where the frames handed in for one engine stand.
enum class FrameDelivery {
  Delivered,  // every frame is acked (or there were none)
  Waiting,    // a frame waits for its packet, or its packet for the ack
  Lost,       // the connection ended before the switcher acknowledged one of them
};

class AtemClient {
 public:
  explicit AtemClient(SessionTimings timings = {}, std::uint32_t seed = std::random_device{}());

  void start(TimePoint now);
  // Says goodbye to the switcher and stops; start begins anew.
  void close();
  void receive(ByteView datagram, TimePoint now);
  void tick(TimePoint now);

  // Queues one frame of one SuperSource engine. Fails, with the user's sentence, when the frame
  // cannot go to this switcher at all.
  Status submit_frame(int engine, const FrameChanges& changes, TimePoint now);

  // While held, frames handed in wait; releasing sends them as one frame (when nothing is in
  // flight). Holds nest.
  void hold_frames();
  void release_frames(TimePoint now);

  bool connected() const { return connected_; }
  const SwitcherModel& model() const { return model_; }
  const Session& session() const { return session_; }
  // True while a frame packet of any engine waits for its ack or a frame waits for its packet.
  bool frames_outstanding() const;
  // Lost stays until the next frame handed in for that engine, so a waiter that comes late, even
  // after a reconnect, still learns that the frames it waits for never arrived.
  FrameDelivery frame_delivery(int engine) const;

  // Starts storing a macro into a slot; refused while not connected or while another is being stored.
  std::optional<Refusal> start_macro_upload(const MacroUpload& upload, TimePoint now);
  bool macro_upload_finished() const { return upload_ && upload_->finished(); }
  // The finished exchange's outcome; the next upload may start after it is taken.
  std::optional<Outcome<MacroSlot>> take_macro_upload_outcome();
  // Ends an unfinished exchange with `why`, telling the switcher.
  void abandon_macro_upload(Refusal why, TimePoint now);
  // The switcher's macro action "run" for a slot.
  std::optional<Refusal> run_macro(int index, TimePoint now);

  TimePoint next_deadline() const { return session_.next_deadline(); }
  Outbox take_outbox() { return session_.take_outbox(); }
  std::vector<Bytes> take_outgoing() { return session_.take_outgoing(); }
  std::vector<ClientNotice> take_notices() { return std::exchange(notices_, {}); }

 private:
  void handle_session_events(TimePoint now);
  void apply_payload(ByteView payload, TimePoint now);
  void forget_frames();
  void mark_undelivered(const std::vector<std::uint16_t>& unacked);
  void flush_frames(TimePoint now);
  void send_for_upload(const std::vector<Bytes>& payloads, TimePoint now);
  void fail_upload(const std::string& why);
  bool frame_in_flight(int engine) const;
  bool any_frame_in_flight() const;

  Session session_;
  SwitcherModel model_;
  bool connected_ = false;
  std::map<BoxKey, WireBox> pending_;           // wanted boxes not yet sent
  std::map<BoxKey, WireBox> last_sent_;         // what we last set, until the switcher's own report replaces it
  std::map<int, std::uint16_t> frame_packets_;  // engine -> the last packet that carried its boxes
  int holds_ = 0;
  std::set<int> undelivered_engines_;  // their frames went down with the connection
  std::vector<ClientNotice> notices_;
  std::optional<MacroUploadJob> upload_;
  std::uint16_t next_transfer_id_ = 1;
};

}  // namespace orvanta::daemon::atem
