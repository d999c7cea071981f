#pragma once
// The simulated switcher: one or two SuperSource engines of four boxes and a fixed input list. Its
// boxes survive restarts in one small file, saved when asked (after each recall), not every frame.
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "model/json.h"
#include "model/reporter.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

class MockSwitcher final : public Switcher {
 public:
  static constexpr int kMaxEngines = 2;
  inline static const char* const kProductIdentifier = "Orvanta Mock Switcher";

  MockSwitcher(std::filesystem::path state_file, Reporter report, int engine_count);

  void load();
  Status save() const;

  // Going down to one engine forgets SuperSource 2's boxes, so it comes back fresh.
  Status set_super_source_count(int count);

  SwitcherStatus status() const override;
  int super_source_count() const override;
  std::optional<SuperSourceBoxes> boxes(int engine) const override;
  std::vector<SwitcherInput> inputs() const override;
  Status apply_frame(int engine, const FrameChanges& changes) override;
  Status wait_frames_delivered(int engine, std::chrono::steady_clock::time_point deadline) override;
  void set_connection_listener(std::function<void(const SwitcherStatus&)> listener) override;

  static SuperSourceBoxes default_boxes();
  static std::vector<SwitcherInput> input_list();

 private:
  Json state_json_locked() const;

  std::filesystem::path state_file_;
  Reporter report_;
  mutable std::mutex mutex_;
  int engine_count_;
  std::array<SuperSourceBoxes, kMaxEngines> engines_;
};

}  // namespace orvanta::daemon
