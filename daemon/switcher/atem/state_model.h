#pragma once
// What the switcher has told us about itself, built from its state dump and kept current from its
// updates: protocol version, product, topology, SuperSource boxes and input names. Commands that
// make no sense (a box or SuperSource that does not exist, a version-dependent command before the
// version, bodies too short) are dropped and leave the state as it was.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/box_state.h"
#include "switcher/atem/command_frame.h"
#include "switcher/atem/commands.h"
#include "switcher/atem/macro_commands.h"
#include "switcher/switcher.h"

namespace orvanta::daemon::atem {

// A box's state as the service sees it: the switcher's crop values count only while its cropped flag
// is on.
BoxState box_state_from_wire(const WireBox& wire);
// The wire form of a box the service wants: cropped whenever any crop is non-zero.
WireBox wire_from_box_state(const BoxState& box);

struct InputName {
  int id = 0;
  std::string short_name;
  std::string long_name;
  std::uint8_t availability = 0;
  bool operator==(const InputName&) const = default;
};

class SwitcherModel {
 public:
  using Boxes = std::array<std::optional<WireBox>, kBoxesPerSuperSource>;

  void reset() { *this = SwitcherModel{}; }

  // Gives what a command changed, so that callers can follow box updates.
  struct Applied {
    bool init_complete = false;
    std::optional<std::pair<int, int>> box;  // (SuperSource, box) of an accepted SSBP
    std::optional<MacroProperties> macro;    // the slot of an accepted MPrp, as it now stands
  };
  Applied apply(const RawCommand& command);

  bool init_complete() const { return init_complete_; }
  std::optional<ProtocolVersion> version() const { return version_; }
  const std::optional<ProductInfo>& product() const { return product_; }
  int super_source_count() const { return topology_ ? topology_->super_sources : 0; }
  int box_count(int super_source) const;
  // The raw box, when the switcher has reported it.
  std::optional<WireBox> wire_box(int super_source, int box) const;
  // All four boxes of a SuperSource, when every one has been reported.
  std::optional<SuperSourceBoxes> boxes(int super_source) const;
  // The same boxes with the crop flag and values exactly as the switcher reported them.
  std::optional<ReportedBoxes> reported_boxes(int super_source) const;
  std::vector<InputName> inputs() const;
  // Every slot of the macro pool, once the switcher has said how many it has.
  std::optional<std::vector<MacroSlot>> macro_pool() const;
  std::optional<MacroProperties> macro(int index) const;

 private:
  bool init_complete_ = false;
  std::optional<ProtocolVersion> version_;
  std::optional<ProductInfo> product_;
  std::optional<Topology> topology_;
  std::map<int, int> box_counts_;
  std::map<int, Boxes> boxes_;
  std::map<int, InputName> inputs_;
  std::optional<int> macro_slots_;
  std::map<int, MacroProperties> macros_;
};

}  // namespace orvanta::daemon::atem
