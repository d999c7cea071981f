#pragma once
// The service's Switcher for a real ATEM: one background thread owns the UDP socket and runs the
// protocol; HTTP workers and the recall scheduler read the state and hand in frames from their own
// threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/reporter.h"
#include "switcher/atem/client.h"
#include "switcher/atem/udp_socket.h"
#include "switcher/switcher.h"

namespace orvanta::daemon::atem {

inline constexpr std::uint16_t kDefaultAtemPort = 9910;
// Tests point the service at a fake switcher on another port through this variable.
inline constexpr const char* kAtemPortVariable = "ORVANTA_ATEM_PORT";

// The port from ORVANTA_ATEM_PORT when it holds one (1..65535), else 9910 (saying why to `report`).
std::uint16_t atem_port_from_environment(const Reporter& report);

// Connection trouble (refused, lost, unresolvable) goes to `report`, a sentence at a time. Destroying
// it says goodbye to the switcher, so that its connection slot is free at once.
class AtemSwitcher final : public Switcher {
 public:
  AtemSwitcher(std::string host, std::uint16_t port, Reporter report, SessionTimings timings = {});
  ~AtemSwitcher() override;
  AtemSwitcher(const AtemSwitcher&) = delete;
  AtemSwitcher& operator=(const AtemSwitcher&) = delete;

  SwitcherStatus status() const override;
  int super_source_count() const override;
  std::optional<SuperSourceBoxes> boxes(int engine) const override;
  std::optional<ReportedBoxes> reported_boxes(int engine) const override;
  SwitcherIdentity identity() const override;
  std::vector<SwitcherInput> inputs() const override;
  Status apply_frame(int engine, const FrameChanges& changes) override;
  void hold_frames() override;
  void release_frames() override;
  Status wait_frames_delivered(int engine, std::chrono::steady_clock::time_point deadline) override;
  void set_connection_listener(std::function<void(const SwitcherStatus&)> listener) override;
  std::optional<std::vector<MacroSlot>> macro_pool() const override;
  Outcome<MacroSlot> store_macro(const MacroUpload& upload, std::chrono::steady_clock::time_point deadline) override;
  std::optional<Refusal> run_macro(int index) override;

 private:
  void run();
  bool open_socket();
  void send_outgoing_locked();
  void handle_notices(const std::vector<ClientNotice>& notices);
  SwitcherStatus status_locked() const;

  const std::string host_;
  const std::uint16_t port_;
  const Reporter report_;
  WakePipe wake_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;  // guards client_ and socket_
  AtemClient client_;
  std::optional<UdpSocket> socket_;
  bool socket_has_session_ = false;         // a session began on socket_: the next one takes a new socket
  std::condition_variable client_changed_;  // after each turn of the switcher's thread

  std::mutex listener_mutex_;
  std::function<void(const SwitcherStatus&)> listener_;
  bool refused_reported_ = false;  // only the switcher's thread touches it

  std::thread thread_;  // last: starts once everything above exists
};

// The service's ATEM target at `host`, on the port atem_port_from_environment gives.
std::unique_ptr<Switcher> make_atem_switcher(std::string host, Reporter report);

}  // namespace orvanta::daemon::atem
