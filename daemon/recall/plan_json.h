#pragma once
// The `plan` member of a RecallResult: one entry per box, box 1 first.
#include "model/json.h"
#include "recall/planner.h"

namespace orvanta::daemon::recall {

// {"actions": [{"boxId": 0, "action": "move"}, ...], "durationMs": <whole move>}
Json plan_json(const RecallPlan& plan);

}  // namespace orvanta::daemon::recall
