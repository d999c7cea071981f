/*
 * Folds switcher commands, one at a time, into optionals and maps that the queries read. Order
 * matters: the version has to arrive before the topology can be decoded, and the topology before a
 * box is accepted, because the SuperSource count is 0 until then. Queries that need a complete
 * picture give none while a piece is missing, so callers can tell "not reported yet" from a real
 * value.
 */
#include "switcher/atem/state_model.h"

namespace orvanta::daemon::atem {

BoxState box_state_from_wire(const WireBox& w) {
  BoxState b;
  b.enabled = w.enabled;
  b.source = w.source;
  b.x = w.x;
  b.y = w.y;
  b.size = w.size;
  // With the flag off the crops keep BoxState's defaults, so values the switcher still holds are
  // lost in a round trip through BoxState.
  if (w.cropped) {
    b.crop_top = w.crop_top;
    b.crop_bottom = w.crop_bottom;
    b.crop_left = w.crop_left;
    b.crop_right = w.crop_right;
  }
  return b;
}

WireBox wire_from_box_state(const BoxState& b) {
  // The values are matched by position, so their order has to follow the fields of WireBox.
  return {b.enabled, b.source, b.x, b.y, b.size, b.cropped(), b.crop_top, b.crop_bottom, b.crop_left, b.crop_right};
}

// Commands that decode without the version are matched first; the check on version_ then stops the
// rest of the chain until _ver has been decoded. A body that fails to decode leaves the earlier
// value in place.
SwitcherModel::Applied SwitcherModel::apply(const RawCommand& c) {
  Applied applied;
  if (c.name == "_ver") {
    if (auto v = decode_version(c.body)) version_ = *v;
  } else if (c.name == "_pin") {
    if (auto p = decode_product(c.body)) product_ = std::move(*p);
  } else if (c.name == "InPr") {
    if (auto p = decode_input_properties(c.body))
      inputs_[p->id] = {p->id, p->short_name, p->long_name, static_cast<std::uint8_t>(p->availability)};
  } else if (c.name == "_MAC") {
    if (auto n = decode_macro_pool_size(c.body)) macro_slots_ = *n;
  } else if (c.name == "MPrp") {
    if (auto m = decode_macro_properties(c.body)) {
      // The copy into the map comes first, since the move on the next line empties *m.
      macros_[m->index] = *m;
      applied.macro = std::move(*m);
    }
  } else if (c.name == "InCm") {
    init_complete_ = true;
    applied.init_complete = true;
  } else if (!version_) {
    // Everything below depends on the layout of the protocol version.
  } else if (c.name == "_top") {
    if (auto t = decode_topology(c.body, *version_)) topology_ = *t;
  } else if (c.name == "_SSC") {
    if (auto s = decode_super_source_config(c.body, *version_)) box_counts_[s->super_source] = s->box_count;
  } else if (c.name == "SSBP") {
    const auto m = decode_box_state(c.body, *version_);
    // With two SuperSources, indexes 0 and 1 pass and 2 is dropped.
    if (m && m->super_source < super_source_count() && m->box < kBoxesPerSuperSource) {
      // The rest of the service relies on boxes inside the switcher unit ranges, whatever a switcher reports.
      boxes_[m->super_source][static_cast<std::size_t>(m->box)] = within_box_limits(m->fields);
      applied.box = std::pair(m->super_source, m->box);
    }
  }
  return applied;
}

int SwitcherModel::box_count(int super_source) const {
  const auto it = box_counts_.find(super_source);
  return it == box_counts_.end() ? 0 : it->second;
}

std::optional<WireBox> SwitcherModel::wire_box(int super_source, int box) const {
  const auto it = boxes_.find(super_source);
  // The range check has to come before the cast below, which would turn -1 into a huge index.
  if (it == boxes_.end() || box < 0 || box >= kBoxesPerSuperSource) return std::nullopt;
  return it->second[static_cast<std::size_t>(box)];
}

std::optional<SuperSourceBoxes> SwitcherModel::boxes(int super_source) const {
  const auto reported = reported_boxes(super_source);
  if (!reported) return std::nullopt;
  SuperSourceBoxes out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*reported)[i].state;
  return out;
}

std::optional<ReportedBoxes> SwitcherModel::reported_boxes(int super_source) const {
  if (super_source < 0 || super_source >= super_source_count()) return std::nullopt;
  const auto it = boxes_.find(super_source);
  if (it == boxes_.end()) return std::nullopt;
  ReportedBoxes out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto& w = it->second[i];
    // One unreported box withholds the whole set: boxes 0 to 2 without box 3 still give none.
    if (!w) return std::nullopt;
    out[i] = {box_state_from_wire(*w), {w->cropped, w->crop_top, w->crop_bottom, w->crop_left, w->crop_right}};
  }
  return out;
}

std::optional<std::vector<MacroSlot>> SwitcherModel::macro_pool() const {
  if (!macro_slots_) return std::nullopt;
  std::vector<MacroSlot> pool;
  // The pool size decides the result, not the slots seen: with a size of 3 and properties for slot
  // 1 only, slots 0 and 2 are listed as unused. Properties stored for an index past the size are
  // left out.
  for (int i = 0; i < *macro_slots_; ++i) {
    const auto it = macros_.find(i);
    if (it == macros_.end()) {
      pool.push_back(MacroSlot{i, false, {}, {}});
    } else {
      pool.push_back(MacroSlot{i, it->second.used, it->second.name, it->second.description});
    }
  }
  return pool;
}

std::optional<MacroProperties> SwitcherModel::macro(int index) const {
  const auto it = macros_.find(index);
  if (it == macros_.end()) return std::nullopt;
  return it->second;
}

std::vector<InputName> SwitcherModel::inputs() const {
  std::vector<InputName> out;
  out.reserve(inputs_.size());
  // Map order makes the list ascend by input id.
  for (const auto& [id, name] : inputs_) out.push_back(name);
  return out;
}

}  // namespace orvanta::daemon::atem
