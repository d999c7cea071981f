#include "recall/recall_service.h"

#include "recall/plan_json.h"
#include "recall/planner.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon {

Result<RecallRequest> parse_recall_request(const Json& body) {
  if (!body.is_object()) return Error{"The recall request must be a JSON object."};
  RecallRequest request;
  if (body.contains("presetId")) {
    const Json& id = body["presetId"];
    if (!id.is_null() && !id.is_string()) return Error{"The preset id (presetId) must be text or null."};
    request.preset_id = id;
  }
  if (body.contains("live") && !body["live"].is_null()) {
    if (!body["live"].is_boolean()) return Error{"live must be true or false."};
    request.live = body["live"].get<bool>();
  }
  if (body.contains("superSourceId") && !body["superSourceId"].is_null()) {
    const auto id = whole_number(body["superSourceId"]);
    if (!id || *id < 0 || *id > 15) return Error{"The SuperSource engine (superSourceId) must be a whole number such as 0 or 1."};
    request.super_source_id = static_cast<int>(*id);
  }
  if (!body.contains("superSource") || body["superSource"].is_null()) {
    return Error{"A recall needs the layout to move to (superSource)."};
  }
  auto boxes = parse_super_source(body["superSource"]);
  if (!boxes) return Error{boxes.error()};
  request.target = std::move(*boxes);
  auto motion = motion::parse_motion(body.contains("motion") ? body["motion"] : Json());
  if (!motion) return Error{motion.error()};
  request.motion = *motion;
  return request;
}

RecallService::RecallService(SwitcherTargets& targets, std::function<int()> frame_rate_hz, Reporter report)
    : targets_(targets), frame_rate_hz_(std::move(frame_rate_hz)), report_(std::move(report)) {}

void RecallService::cancel_all(const std::string& reason) {
  live_recalls_.cancel_all(reason);
  mock_recalls_.cancel_all(reason);
}

void RecallService::cancel_live(const std::string& reason) { live_recalls_.cancel_all(reason); }

ApiAnswer RecallService::recall(const RecallRequest& request) {
  const std::shared_ptr<Switcher> switcher =
      request.live ? targets_.current() : std::static_pointer_cast<Switcher>(targets_.mock());
  const bool on_mock = switcher == std::static_pointer_cast<Switcher>(targets_.mock());
  recall::RecallCoordinator& coordinator = on_mock ? mock_recalls_ : live_recalls_;
  const int engine = request.super_source_id;
  if (auto refused = engine_refusal(*switcher, engine)) return refusal(refused->status, refused->message);

  const int frame_rate_hz = frame_rate_hz_();
  std::optional<recall::RecallPlan> played;
  std::size_t final_frame = 0;
  const auto make_plan = [&]() -> Result<recall::RecallPlan> {
    auto current = switcher->boxes(engine);
    if (!current) return Error{"SuperSource " + std::to_string(engine + 1) + " state is unavailable"};
    played = recall::plan_recall(*current, overlay_boxes(*current, request.target), request.motion);
    final_frame = recall::make_schedule(played->total_ms, frame_rate_hz).final_frame;
    return *played;
  };
  const auto sink = [&](std::size_t frame, int frame_engine, const FrameChanges& changes) -> Status {
    if (Status sent = switcher->apply_frame(frame_engine, changes); !sent || frame != final_frame) return sent;
    // Waited for inside the engine's turn: a newer recall's first frame could otherwise merge with
    // this one on its way out, and a connection lost now would take the layout's end with it.
    return switcher->wait_frames_delivered(frame_engine, std::chrono::steady_clock::now() + kFinalFrameDeliveryLimit);
  };
  auto report = coordinator.run_planned(engine, make_plan, frame_rate_hz, sink);
  if (on_mock) {
    if (auto saved = targets_.mock()->save(); !saved) report_("Could not save the mock switcher: " + saved.error());
  }
  if (!report) return refusal(409, report.error());
  if (!report->error.empty()) report_("Recall on SuperSource " + std::to_string(engine + 1) + " stopped: " + report->error);

  if (!played) {
    // Given way before it could start: the plan it would have played from the state it met.
    auto current = switcher->boxes(engine);
    SuperSourceBoxes base = current ? *current : SuperSourceBoxes{};
    played = recall::plan_recall(base, overlay_boxes(base, request.target), request.motion);
  }
  Json body = Json::object();
  body["result"] = std::string(recall::outcome_name(report->outcome));
  body["plan"] = recall::plan_json(*played);
  body["presetId"] = request.preset_id;
  body["superSourceId"] = engine;
  body["live"] = request.live;
  if (!report->error.empty()) {
    body["reason"] = report->error;
  } else if (report->outcome == recall::RecallOutcome::Cancelled && !report->cancel_reason.empty()) {
    body["reason"] = report->cancel_reason;
  }
  return {200, body};
}

}  // namespace orvanta::daemon
