#pragma once
// POST recalls: picks the switcher (`live` true: the current target; false: the mock), checks the
// engine, and plays the move through the recall coordinator of that switcher, answering once the
// move has ended or given way.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/box_json.h"
#include "model/json.h"
#include "model/refusal.h"
#include "model/reporter.h"
#include "motion/motion.h"
#include "recall/scheduler.h"
#include "switcher/switcher_targets.h"

namespace orvanta::daemon {

struct RecallRequest {
  Json preset_id;  // text or null, passed back in the answer
  bool live = false;
  std::vector<BoxEntry> target;  // boxes the layout names; others stay as they are
  motion::MotionSettings motion;
  int super_source_id = 0;
};

// Pure: the members of a POST recalls body, each checked. A motion sent with the request is refused
// for a name the service does not know; a stored preset's motion plays such a name as its default.
Result<RecallRequest> parse_recall_request(const Json& body, motion::UnknownNames unknown_names);

// How a recall the service took on ended, and what it played (or would have, had it not given way).
struct RecallResult {
  recall::RecallOutcome outcome = recall::RecallOutcome::Completed;
  recall::RecallPlan plan;
  std::string reason;  // why it stopped short: a frame that could not be sent, or the cancel's own reason
};

// How long a recall waits for the switcher to confirm its last frame before answering "cancelled".
// Room for a round trip and several resends, yet short enough that the Editor hears about a dead
// link long before the 5 s of silence after which the switcher counts as gone.
inline constexpr std::chrono::milliseconds kFinalFrameDeliveryLimit{1000};

class RecallService {
 public:
  RecallService(SwitcherTargets& targets, std::function<int()> frame_rate_hz, Reporter report);

  // Blocks for the length of the move. Refused, with nothing played, when the engine cannot be used.
  Outcome<RecallResult> recall(const RecallRequest& request);

  // Every recall under way answers "cancelled", with `reason` as the answer's reason.
  void cancel_all(const std::string& reason);
  // Recalls on the real switcher answer "cancelled" (its connection changed), with `reason`.
  void cancel_live(const std::string& reason);

 private:
  SwitcherTargets& targets_;
  std::function<int()> frame_rate_hz_;
  Reporter report_;
  recall::RecallCoordinator mock_recalls_;
  recall::RecallCoordinator live_recalls_;
};

}  // namespace orvanta::daemon
