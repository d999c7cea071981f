#include "recall/recall_service.h"

#include "recall/planner.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon {

Result<RecallRequest> parse_recall_request(const Json& body, motion::UnknownNames unknown_names) {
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
  auto engine = super_source_id_of(body);
  if (!engine) return Error{engine.error()};
  request.super_source_id = *engine;
  if (!body.contains("superSource") || body["superSource"].is_null()) {
    return Error{"A recall needs the layout to move to (superSource)."};
  }
  auto boxes = parse_super_source(body["superSource"]);
  if (!boxes) return Error{boxes.error()};
  request.target = std::move(*boxes);
  auto motion = motion::parse_motion(body.contains("motion") ? body["motion"] : Json(), unknown_names);
  if (!motion) return Error{motion.error()};
  request.motion = *motion;
  return request;
}

RecallService::RecallService(SwitcherTargets& targets, std::function<int()> frame_rate_hz, Reporter report)
    : targets_(targets),
      frame_rate_hz_(std::move(frame_rate_hz)),
      report_(std::move(report)),
      live_recalls_([this]() -> std::function<void()> {
        // A frame of a recall still playing on a switcher that was just replaced is sent on its
        // own: it is on its way to being cancelled.
        std::shared_ptr<Switcher> switcher = targets_.current();
        switcher->hold_frames();
        return [switcher] { switcher->release_frames(); };
      }) {}

void RecallService::cancel_all(const std::string& reason) {
  live_recalls_.cancel_all(reason);
  mock_recalls_.cancel_all(reason);
}

void RecallService::cancel_live(const std::string& reason) { live_recalls_.cancel_all(reason); }

Outcome<RecallResult> RecallService::recall(const RecallRequest& request) {
  using PlanUse = recall::RecallCoordinator::PlanUse;
  const std::shared_ptr<Switcher> switcher =
      request.live ? targets_.current() : std::static_pointer_cast<Switcher>(targets_.mock());
  const bool on_mock = switcher == std::static_pointer_cast<Switcher>(targets_.mock());
  recall::RecallCoordinator& coordinator = on_mock ? mock_recalls_ : live_recalls_;
  const int engine = request.super_source_id;
  if (auto refused = engine_refusal(*switcher, engine)) return *refused;
  // The mock takes any input, as it always has; only a real switcher's own list can refuse one.
  if (!on_mock) {
    if (auto refused = box_source_refusal(switcher->inputs(), request.target)) return *refused;
  }

  const auto make_plan = [&](PlanUse use) -> Result<recall::RecallPlan> {
    auto current = switcher->boxes(engine);
    if (!current && use == PlanUse::Play) return Error{state_unavailable(engine).message};
    // A recall that gave way only reports its plan, from whatever state it met.
    const SuperSourceBoxes base = current ? *current : SuperSourceBoxes{};
    return recall::plan_recall(base, overlay_boxes(base, request.target), request.motion);
  };
  const auto sink = [&](std::size_t, bool, int frame_engine, const FrameChanges& changes) -> Status {
    return switcher->apply_frame(frame_engine, changes);
  };
  // Waited for inside the engine's turn: a newer recall's first frame could otherwise merge with
  // this one on its way out, and a connection lost now would take the layout's end with it.
  const auto settle = [&]() -> Status {
    return switcher->wait_frames_delivered(engine, std::chrono::steady_clock::now() + kFinalFrameDeliveryLimit);
  };
  auto report = coordinator.run_planned(engine, make_plan, frame_rate_hz_(), sink, settle);
  if (on_mock) {
    if (auto saved = targets_.mock()->save(); !saved) report_("Could not save the mock switcher: " + saved.error());
  }
  if (!report) return Refusal{RefusalKind::NotReady, report.error()};
  if (!report->error.empty()) report_("Recall on SuperSource " + std::to_string(engine + 1) + " stopped: " + report->error);
  // A frame that could not be sent says why; otherwise a cancel from outside (a change of switcher,
  // a lost connection, the service stopping) gives its own reason.
  std::string reason = report->error;
  if (reason.empty() && report->outcome == recall::RecallOutcome::Cancelled) reason = report->cancel_reason;
  return RecallResult{report->outcome, std::move(report->plan), std::move(reason)};
}

}  // namespace orvanta::daemon
