/*
 * Reads a recall's motion settings from JSON into a MotionSettings with a value for every box.
 * parse_motion takes the master duration first, seeds the boxes with it, then gives each list
 * entry to a BoxEntryReader, which finds the box it addresses and overwrites the defaults for the
 * members present. Inside, failures travel as an optional sentence, where a value means failure,
 * and the first one ends the parse. The UnknownNames mode affects only unrecognised names; wrong
 * types and out-of-range numbers are refused in either mode.
 */
#include "motion/motion.h"

#include <cmath>
#include <optional>
#include <span>
#include <string>

namespace orvanta::daemon::motion {

namespace {

// Absent and null both mean "use the default".
const Json* member(const Json& object, const char* name) {
  // The returned pointer refers into object, so it is valid only while that stays alive and
  // unchanged.
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<double> number_within(const Json& value, double lo, double hi) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  // Both bounds are accepted. NaN needs the isfinite test, because both comparisons are false for
  // it.
  if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
  return d;
}

// "a", "b" or "c"
std::string quoted_choice(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name gets " or ", so two names are joined without a comma.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += '"';
    text += names[i];
    text += '"';
  }
  return text;
}

constexpr std::string_view kSourceTransitionNames[] = {"cut-midpoint", "hide-cut"};

std::string milliseconds_rule() {
  return "a number of milliseconds from 0 to " + std::to_string(static_cast<long long>(kMaxMotionMs));
}

class BoxEntryReader {
 public:
  // Keeps a reference to entry, which must outlive the reader. position counts from 0 and the
  // label from 1.
  BoxEntryReader(const Json& entry, std::size_t position, UnknownNames unknown_names)
      : entry_(entry), label_("Motion box entry " + std::to_string(position + 1)), unknown_names_(unknown_names) {}

  // out must arrive holding the defaults, since absent members leave it as it is. A failure can
  // leave it half filled, so parse_motion passes a fresh BoxMotion and drops it on error.
  std::optional<std::string> read(BoxMotion& out) const {
    if (const Json* v = member(entry_, "delayMs")) {
      const auto d = number_within(*v, 0, kMaxMotionMs);
      if (!d) return fault("delayMs", milliseconds_rule());
      out.delay_ms = *d;
    }
    if (const Json* v = member(entry_, "durationMs")) {
      const auto d = number_within(*v, 0, kMaxMotionMs);
      if (!d) return fault("durationMs", milliseconds_rule());
      out.duration_ms = *d;
    }
    if (const Json* v = member(entry_, "easing")) {
      if (!v->is_string()) return fault("easing", "the name of an easing curve");
      const auto easing = easing_from_name(v->get_ref<const std::string&>());
      // Under MeanDefault a string that names no curve passes this line and becomes cubic below.
      if (!easing && unknown_names_ == UnknownNames::Refuse) return fault("easing", quoted_choice(easing_names()));
      out.easing = easing.value_or(Easing::Cubic);
    }
    if (const Json* v = member(entry_, "sourceTransition")) {
      if (!v->is_string()) return fault("sourceTransition", quoted_choice(kSourceTransitionNames));
      const std::string& name = v->get_ref<const std::string&>();
      const bool hide_cut = name == source_transition_name(SourceTransition::HideCut);
      // A tolerated unknown name leaves hide_cut false and so ends up as CutMidpoint.
      if (!hide_cut && name != source_transition_name(SourceTransition::CutMidpoint) &&
          unknown_names_ == UnknownNames::Refuse) {
        return fault("sourceTransition", quoted_choice(kSourceTransitionNames));
      }
      out.source_transition = hide_cut ? SourceTransition::HideCut : SourceTransition::CutMidpoint;
    }
    if (const Json* v = member(entry_, "cutPoint")) {
      const auto d = number_within(*v, 0, 1);
      if (!d) return fault("cutPoint", "a number from 0 to 1");
      out.cut_point = *d;
    }
    if (auto failure = read_behavior("entryBehavior", out.entry_behavior)) return failure;
    if (auto failure = read_behavior("exitBehavior", out.exit_behavior)) return failure;
    if (auto failure = read_flag("entryScaleFromZero", out.entry_scale_from_zero)) return failure;
    if (auto failure = read_flag("exitScaleToZero", out.exit_scale_to_zero)) return failure;
    return std::nullopt;
  }

  // The box the entry is for: live's id, else the entry's place in the list; none for an entry
  // past the fourth that names no box.
  std::optional<std::string> box_index(std::size_t position, std::optional<std::size_t>& index) const {
    const Json* live = member(entry_, "live");
    if (!live) {
      // From position 4 on there is no index and no failure: parse_motion still checks such an
      // entry but does not store it.
      index = position < kBoxesPerSuperSource ? std::optional<std::size_t>(position) : std::nullopt;
      return std::nullopt;
    }
    const Json* id = live->is_object() ? member(*live, "id") : nullptr;
    const auto value = id ? number_within(*id, 0, kBoxesPerSuperSource - 1) : std::nullopt;
    // The floor test lets 2.0 through and stops 1.5. A live that is not an object, or has no id,
    // fails here too rather than falling back to the position.
    if (!value || std::floor(*value) != *value) return fault("live", "a box record whose \"id\" is 0, 1, 2 or 3");
    index = static_cast<std::size_t>(*value);
    return std::nullopt;
  }

  std::string fault(const char* name, const std::string& rule) const {
    return label_ + ": \"" + name + "\" must be " + rule + ".";
  }

 private:
  std::optional<std::string> read_behavior(const char* name, Behavior& out) const {
    const Json* v = member(entry_, name);
    if (!v) return std::nullopt;
    if (!v->is_string()) return fault(name, "the name of an entry or exit position such as \"nearest-edge\"");
    const auto behavior = behavior_from_name(v->get_ref<const std::string&>());
    if (!behavior && unknown_names_ == UnknownNames::Refuse) return fault(name, quoted_choice(behavior_names()));
    out = behavior.value_or(Behavior::NearestEdge);
    return std::nullopt;
  }

  std::optional<std::string> read_flag(const char* name, bool& out) const {
    const Json* v = member(entry_, name);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return fault(name, "true or false");
    out = v->get<bool>();
    return std::nullopt;
  }

  const Json& entry_;
  std::string label_;
  UnknownNames unknown_names_;
};

}  // namespace

std::string_view source_transition_name(SourceTransition transition) {
  return transition == SourceTransition::HideCut ? "hide-cut" : "cut-midpoint";
}

Result<MotionSettings> parse_motion(const Json& motion, UnknownNames unknown_names) {
  MotionSettings settings;
  if (motion.is_null()) return settings;
  if (!motion.is_object()) return Error{"The motion settings must be an object."};

  if (const Json* v = member(motion, "masterDurationMs")) {
    const auto d = number_within(*v, 0, kMaxMotionMs);
    if (!d) return Error{"The motion's \"masterDurationMs\" must be " + milliseconds_rule() + "."};
    settings.master_duration_ms = *d;
  }
  // Must come before the early return below, so that a motion without boxes still uses the master
  // time: a master of 400 gives all four boxes 400 ms.
  for (auto& box : settings.boxes) box.duration_ms = settings.master_duration_ms;

  const Json* boxes = member(motion, "boxes");
  if (!boxes) return settings;
  if (!boxes->is_array()) return Error{"The motion's \"boxes\" must be a list of box settings."};

  auto parsed = settings.boxes;
  for (std::size_t position = 0; position < boxes->size(); ++position) {
    const Json& entry = (*boxes)[position];
    if (!entry.is_object()) {
      return Error{"Motion box entry " + std::to_string(position + 1) + " must be an object of box settings."};
    }
    const BoxEntryReader reader(entry, position, unknown_names);
    std::optional<std::size_t> index;
    if (auto failure = reader.box_index(position, index)) return Error{*failure};
    BoxMotion box;
    // A fresh BoxMotion starts at 1000 ms, so the master time is set again before reading; only an
    // entry's own durationMs then replaces it.
    box.duration_ms = settings.master_duration_ms;
    if (auto failure = reader.read(box)) return Error{*failure};
    // Replaces the box's settings whole: when two entries address one box, members given only by
    // the earlier one return to their defaults.
    if (index) parsed[*index] = box;
  }
  settings.boxes = parsed;
  return settings;
}

}  // namespace orvanta::daemon::motion
