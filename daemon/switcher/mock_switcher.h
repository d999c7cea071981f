#pragma once
// The simulated switcher: one or two SuperSource engines of four boxes, a fixed input list and a pool
// of 100 macros it plays at its frame rate (one sleep frame = one of its frames). Its boxes and
// macros survive restarts in one small file, saved when asked (after each recall), when a macro is
// stored and when one has played, not every frame.
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "macro/macro_ops.h"
#include "model/json.h"
#include "model/reporter.h"
#include "switcher/macro_player.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

class MockSwitcher final : public Switcher {
 public:
  static constexpr int kMaxEngines = 2;
  static constexpr int kMacroSlots = 100;
  inline static const char* const kProductIdentifier = "Orvanta Mock Switcher";

  MockSwitcher(std::filesystem::path state_file, Reporter report, int engine_count);
  ~MockSwitcher() override;

  // The mock's frame rate, asked each time a macro starts (the show's animation rate).
  void set_frame_rate_source(std::function<int()> frame_rate_hz);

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
  std::optional<std::vector<MacroSlot>> macro_pool() const override;
  Outcome<MacroSlot> store_macro(const MacroUpload& upload, std::chrono::steady_clock::time_point deadline) override;
  std::optional<Refusal> run_macro(int index) override;
  // True while a macro plays.
  bool macro_playing() const;

  static SuperSourceBoxes default_boxes();
  static std::vector<SwitcherInput> input_list();

 private:
  struct StoredMacro {
    MacroSlot slot;
    std::vector<std::uint8_t> bytes;
    macro::MacroOps ops;
  };

  Json state_json_locked() const;
  void apply_macro_op(const macro::MacroOp& op);

  std::filesystem::path state_file_;
  Reporter report_;
  mutable std::mutex mutex_;
  int engine_count_;
  std::array<SuperSourceBoxes, kMaxEngines> engines_;
  // The crop each box keeps while its cropped flag is off, as a macro's mask ops leave it.
  std::array<std::array<SwitcherCrop, kBoxesPerSuperSource>, kMaxEngines> kept_crops_{};
  std::vector<StoredMacro> macros_;
  std::function<int()> frame_rate_hz_;
  MacroPlayer player_;  // last: its thread uses everything above
};

}  // namespace orvanta::daemon
