/*
 * Turns JSON box records into BoxState values and back, refusing bad input with a sentence.
 * parse_super_source checks the list as a whole and hands each element to parse_box_record, which
 * reads its numbers through read_ranged and whole_number. The first problem found ends the parse,
 * so no partial layout is returned. overlay_boxes then lays parsed entries over a full set of
 * four.
 */
#include "model/box_json.h"

#include <array>
#include <cmath>

namespace orvanta::daemon {

std::optional<long long> whole_number(const Json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The fraction test rejects 30.5. Below 9.0e15, which is under 2^53, a double holds every
    // whole number exactly and the cast cannot overflow.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
  }
  return std::nullopt;
}

namespace {

// Runs before the id is validated, so it must cope with a bad one: id 2 gives "Box 3", while id 7
// or a missing id gives the neutral wording.
std::string box_name(const Json& record) {
  if (record.is_object() && record.contains("id")) {
    if (auto id = whole_number(record["id"]); id && *id >= 0 && *id <= 3) return "Box " + std::to_string(*id + 1);
  }
  return "A box";
}

// Reads one member as a whole number within lo..hi into out; a message otherwise.
std::optional<std::string> read_ranged(const Json& obj, const char* member, const std::string& label,
                                       long long lo, long long hi, int& out) {
  // A returned string means failure and an empty optional means success; out is written only on
  // success.
  if (!obj.contains(member)) return label + " is missing.";
  const auto v = whole_number(obj[member]);
  if (!v || *v < lo || *v > hi) {
    return label + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ".";
  }
  out = static_cast<int>(*v);
  return std::nullopt;
}

}  // namespace

Result<BoxEntry> parse_box_record(const Json& record) {
  if (!record.is_object()) return Error{"Each box must be an object."};
  const std::string name = box_name(record);
  BoxEntry entry;
  // read_ranged's own message is dropped for a fixed one, as an invalid id leaves no box number to
  // name.
  if (auto e = read_ranged(record, "id", name + " id", 0, 3, entry.id)) return Error{"Box id must be a whole number from 0 to 3."};
  BoxState& b = entry.state;
  // contains must come first: operator[] on a const Json has no defined result for an absent key.
  if (!record.contains("enabled") || !record["enabled"].is_boolean()) {
    return Error{name + " enabled must be true or false."};
  }
  b.enabled = record["enabled"].get<bool>();
  if (auto e = read_ranged(record, "source", name + " source", 0, 65535, b.source)) return Error{*e};
  if (auto e = read_ranged(record, "x", name + " x", -BoxLimits::kMaxX, BoxLimits::kMaxX, b.x)) return Error{*e};
  if (auto e = read_ranged(record, "y", name + " y", -BoxLimits::kMaxY, BoxLimits::kMaxY, b.y)) return Error{*e};
  if (auto e = read_ranged(record, "size", name + " size", BoxLimits::kMinSize, BoxLimits::kMaxSize, b.size)) {
    return Error{*e};
  }
  struct CropMember {
    const char* flat;
    const char* nested;
    int max;
    int* out;
  };
  const std::array<CropMember, 4> crops{{
      {"cropTop", "top", BoxLimits::kMaxCropTopBottom, &b.crop_top},
      {"cropRight", "right", BoxLimits::kMaxCropLeftRight, &b.crop_right},
      {"cropBottom", "bottom", BoxLimits::kMaxCropTopBottom, &b.crop_bottom},
      {"cropLeft", "left", BoxLimits::kMaxCropLeftRight, &b.crop_left},
  }};
  // The presence of crop alone picks the form: flat members beside it are ignored and all four
  // nested sides are required, so for id 0 a crop holding just top fails with "Box 1 crop right is
  // missing."
  const bool nested = record.contains("crop");
  if (nested && !record["crop"].is_object()) return Error{name + " crop must be an object."};
  for (const auto& c : crops) {
    const Json& holder = nested ? record["crop"] : record;
    const char* member = nested ? c.nested : c.flat;
    const std::string label = name + (nested ? std::string(" crop ") + c.nested : std::string(" ") + c.flat);
    if (auto e = read_ranged(holder, member, label, 0, c.max, *c.out)) return Error{*e};
  }
  return entry;
}

Result<std::vector<BoxEntry>> parse_super_source(const Json& super_source) {
  if (!super_source.is_object()) return Error{"The layout (superSource) must be an object with a list of boxes."};
  if (!super_source.contains("boxes") || !super_source["boxes"].is_array()) {
    return Error{"The layout (superSource) must have a list of boxes."};
  }
  const Json& boxes = super_source["boxes"];
  if (boxes.empty()) return Error{"Preset does not contain a SuperSource box"};
  if (boxes.size() > kBoxesPerSuperSource) return Error{"A layout has at most four boxes."};
  std::vector<BoxEntry> out;
  std::array<bool, kBoxesPerSuperSource> seen{};
  for (const auto& record : boxes) {
    auto entry = parse_box_record(record);
    if (!entry) return Error{entry.error()};
    // parse_box_record has checked the id as 0..3, so it can index seen. Without this refusal,
    // overlay_boxes would let the later duplicate win.
    if (seen[static_cast<size_t>(entry->id)]) {
      return Error{"Box " + std::to_string(entry->id + 1) + " appears more than once in the layout."};
    }
    seen[static_cast<size_t>(entry->id)] = true;
    out.push_back(*entry);
  }
  return out;
}

Json box_record_json(int id, const BoxState& box) {
  Json j = Json::object();
  j["id"] = id;
  j["enabled"] = box.enabled;
  j["source"] = box.source;
  j["x"] = box.x;
  j["y"] = box.y;
  j["size"] = box.size;
  j["cropTop"] = box.crop_top;
  j["cropRight"] = box.crop_right;
  j["cropBottom"] = box.crop_bottom;
  j["cropLeft"] = box.crop_left;
  return j;
}

Json boxes_json(const SuperSourceBoxes& boxes) {
  Json list = Json::array();
  for (int i = 0; i < kBoxesPerSuperSource; ++i) list.push_back(box_record_json(i, boxes[static_cast<size_t>(i)]));
  return list;
}

SuperSourceBoxes overlay_boxes(const SuperSourceBoxes& base, const std::vector<BoxEntry>& entries) {
  SuperSourceBoxes out = base;
  // Replaces the box's whole state, with no merging of members. The id is used as an index
  // unchecked, so entries must carry ids 0..3, as those from parse_super_source do.
  for (const auto& e : entries) out[static_cast<size_t>(e.id)] = e.state;
  return out;
}

}  // namespace orvanta::daemon
