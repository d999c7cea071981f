#include "macro/macro_build.h"

#include "macro/macro_limits.h"
#include "macro/macro_xml.h"
#include "model/box_json.h"
#include "motion/motion.h"
#include "recall/planner.h"

namespace orvanta::daemon::macro {

namespace {

std::string preset_name_of(const Json& record) {
  return record.contains("name") && record["name"].is_string() ? record["name"].get<std::string>() : std::string();
}

}  // namespace

Outcome<SuperSourceBoxes> preset_layout(const Json& record, const SuperSourceBoxes& base) {
  const Json layout = record.contains("superSource") ? record["superSource"] : Json();
  auto boxes = parse_super_source(layout);
  if (!boxes) {
    return Refusal{RefusalKind::Invalid, "The preset " + preset_name_of(record) + " holds no layout a macro can use: " +
                                             boxes.error()};
  }
  return overlay_boxes(base, *boxes);
}

Outcome<BuiltMacro> build_macro(const Json& preset, const SuperSourceBoxes& start, const MacroRequest& request,
                                int show_rate_hz, const std::string& product) {
  auto target = preset_layout(preset, start);
  if (!target) return target.refusal();
  // A stored preset plays a motion name it does not know as that member's default, as a recall does.
  auto motion = motion::parse_motion(preset.contains("motion") ? preset["motion"] : Json(), motion::UnknownNames::MeanDefault);
  if (!motion) return Refusal{RefusalKind::Invalid, motion.error()};
  const recall::RecallPlan plan = recall::plan_recall(start, *target, *motion);
  const int animation_rate_hz = request.animation_rate_hz.value_or(show_rate_hz);
  // Left out, the switcher is taken to run at the show's rate (the mock does), whatever the macro's own rate.
  const MacroTiming timing = macro_timing(animation_rate_hz, request.switcher_frame_rate_hz.value_or(show_rate_hz));

  BuiltMacro built;
  built.move = macro_move(plan, timing);
  built.ops = macro_ops(built.move, request.super_source_id);
  if (built.ops.size() > kMacroOpHardLimit) {
    return Refusal{RefusalKind::Invalid,
                   "This macro would hold " + std::to_string(built.ops.size()) + " steps, more than the " +
                       std::to_string(kMacroOpHardLimit) + " a macro may hold; a lower animation rate or a shorter move makes it smaller."};
  }
  built.above_warning = built.ops.size() > kMacroOpWarningThreshold;
  MacroFileInfo info;
  info.product = product;
  info.index = request.index;
  info.name = request.name.value_or(macro_name_from(preset_name_of(preset)));
  built.name = info.name;
  built.description = macro_description_for(preset_name_of(preset));
  // The file says the same of itself as a slot the service stores.
  info.description = built.description;
  auto xml = macro_xml(info, built.ops);
  if (!xml) return Refusal{RefusalKind::Invalid, xml.error()};
  built.xml = std::move(*xml);
  return built;
}

}  // namespace orvanta::daemon::macro
