#pragma once
// The service's view of one switcher target: the simulated switcher (mock_switcher.h) or a real ATEM
// (switcher/atem/). The HTTP layer, capture, Companion verification and the recall scheduler only
// ever talk to this interface.
//
// Threads: every member may be called from any thread at any time (HTTP worker threads read state
// while the recall scheduler applies frames); implementations guard their own state.
//
// A real ATEM is made through daemon/switcher/atem/atem_switcher.h:
//     namespace orvanta::daemon::atem {
//     std::unique_ptr<Switcher> make_atem_switcher(std::string host, Reporter report);
//     }
// which returns at once (connecting happens in the background; status().connection says
// "connecting" until the handshake is done).
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/box_state.h"
#include "model/refusal.h"
#include "switcher/input_availability.h"
#include "switcher/macro_pool.h"

namespace orvanta::daemon {

// The switcher-facing members of AtemStatus; the service adds updatedAt when it answers.
struct SwitcherStatus {
  std::string mode;                               // "mock" or "connected" (a real ATEM is the target)
  std::string connection;                         // "connected", "connecting", "disconnected"
  std::optional<std::string> product_identifier;  // the model's name, when known
  std::optional<std::string> connected_host;      // address of the real switcher, when there is one
  bool operator==(const SwitcherStatus&) const = default;
};

struct SwitcherInput {
  int id = 0;
  std::string short_name;
  std::string long_name;
  std::uint8_t availability = availability::kEvery;  // the uses the switcher allows, as bits
  bool operator==(const SwitcherInput&) const = default;
};

// A box's crop as the switcher itself holds it: its own flag, and the crop values it keeps while the
// flag is off (BoxState reads 0 for them then).
struct SwitcherCrop {
  bool cropped = false;
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  bool operator==(const SwitcherCrop&) const = default;
};

// Where the switcher holds no crop of its own apart from the box (the mock), this is its crop.
inline SwitcherCrop crop_of(const BoxState& box) {
  return {box.cropped(), box.crop_top, box.crop_bottom, box.crop_left, box.crop_right};
}

struct ReportedBox {
  BoxState state;
  SwitcherCrop crop;
  bool operator==(const ReportedBox&) const = default;
};
using ReportedBoxes = std::array<ReportedBox, kBoxesPerSuperSource>;

// What a real switcher says of itself; none of it for the mock, or before the switcher has said it.
struct SwitcherIdentity {
  std::optional<std::string> protocol_version;  // "2.30"
  std::optional<int> model_id;                  // the model's number beside its name
  bool operator==(const SwitcherIdentity&) const = default;
};

// One box of one frame: box_id is 0..3.
struct BoxChange {
  int box_id = 0;
  BoxState state;
  bool operator==(const BoxChange&) const = default;
};
using FrameChanges = std::vector<BoxChange>;

class Switcher {
 public:
  virtual ~Switcher() = default;

  virtual SwitcherStatus status() const = 0;

  // Number of SuperSource engines; 0 while a real switcher has not told us yet.
  virtual int super_source_count() const = 0;

  // The current four boxes of an engine (0 = SuperSource 1); none when the engine does not exist
  // or its state is not known yet.
  virtual std::optional<SuperSourceBoxes> boxes(int engine) const = 0;

  // boxes() together with the switcher's own crop of each, read at one moment.
  virtual std::optional<ReportedBoxes> reported_boxes(int engine) const {
    const auto b = boxes(engine);
    if (!b) return std::nullopt;
    ReportedBoxes out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {(*b)[i], crop_of((*b)[i])};
    return out;
  }

  virtual SwitcherIdentity identity() const { return {}; }

  virtual std::vector<SwitcherInput> inputs() const = 0;

  // Sends one animation frame: all changed boxes of one engine together. A failure carries a
  // sentence for the user (for example the connection is gone); the recall is then cancelled.
  virtual Status apply_frame(int engine, const FrameChanges& changes) = 0;

  // Frames handed in between hold_frames and release_frames leave together when released: the
  // boxes of every engine in one packet, split only where they would not fit. Calls pair up. The
  // mock applies each frame at once and has nothing to hold.
  virtual void hold_frames() {}
  virtual void release_frames() {}

  // Waits until every frame handed to the engine has reached the switcher (a real ATEM: acked, and
  // nothing left queued for it), or the deadline. Handing a frame over is not delivering it: a
  // connection that drops a moment later takes the frame with it. Fails with a sentence for the
  // user when the connection dropped first or the deadline passed.
  virtual Status wait_frames_delivered(int engine, std::chrono::steady_clock::time_point deadline) = 0;

  // Every slot of the switcher's macro pool; none while it has not reported its pool.
  virtual std::optional<std::vector<MacroSlot>> macro_pool() const { return std::nullopt; }

  // Stores a macro into a slot, replacing what it held, and waits until the switcher confirms or the
  // deadline. Answers the slot as the switcher then reports it. A refusal (busy, the switcher said
  // no, the connection dropped, no answer in time) leaves the slot as the switcher holds it.
  virtual Outcome<MacroSlot> store_macro(const MacroUpload& upload, std::chrono::steady_clock::time_point deadline) {
    (void)upload;
    (void)deadline;
    return Refusal{RefusalKind::Invalid, "This switcher keeps no macros."};
  }

  // Starts the macro in a slot, as the switcher's own macro buttons do; it plays on the switcher.
  virtual std::optional<Refusal> run_macro(int index) {
    (void)index;
    return Refusal{RefusalKind::Invalid, "This switcher keeps no macros."};
  }

  // Called, on the switcher's own thread, whenever status().connection changes. The service uses it
  // to cancel recalls under way when the connection drops. Setting a new listener replaces the old;
  // implementations must not call it after their destructor has started.
  virtual void set_connection_listener(std::function<void(const SwitcherStatus&)> listener) = 0;
};

}  // namespace orvanta::daemon
