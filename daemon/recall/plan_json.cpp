/*
 * Turns a recall plan into JSON, numbering the boxes from 0 in track order and taking the duration
 * from `total_ms`.
 */
#include "recall/plan_json.h"

#include <string>

namespace orvanta::daemon::recall {

Json plan_json(const RecallPlan& plan) {
  Json actions = Json::array();
  const auto names = plan.actions();
  for (std::size_t i = 0; i < names.size(); ++i) {
    actions.push_back(Json{{"boxId", i}, {"action", std::string(names[i])}});
  }
  return Json{{"actions", std::move(actions)}, {"durationMs", plan.total_ms}};
}

}  // namespace orvanta::daemon::recall
