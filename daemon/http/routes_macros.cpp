// GET presets/{id}/macro: a preset's move as the macro file the switcher's own software imports.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "http/percent_decoding.h"
#include "macro/macro_build.h"
#include "macro/macro_limits.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon::http {
namespace {

// Named in the file when the switcher has not said what it is (the mock, or one still connecting).
constexpr const char* kUnknownProduct = "ATEM";

// Where the move starts: the engine as the switcher holds it now, or another preset's layout over it
// (over the default boxes when the switcher has not reported them).
Outcome<SuperSourceBoxes> macro_start(ApiContext& ctx, const Switcher& switcher, const macro::MacroRequest& request) {
  const int engine = request.super_source_id;
  if (!request.from_preset) {
    if (auto refused = engine_refusal(switcher, engine)) return *refused;
    auto boxes = switcher.boxes(engine);
    if (!boxes) return state_unavailable(engine);
    return *boxes;
  }
  auto record = ctx.presets.find(*request.from_preset);
  if (!record) {
    return Refusal{RefusalKind::Invalid, "There is no preset with the id " + *request.from_preset + " to start the macro from."};
  }
  return macro::preset_layout(*record, switcher.boxes(engine).value_or(SuperSourceBoxes{}));
}

}  // namespace

void install_macro_routes(Router& router, ApiContext& ctx) {
  router.get(R"(/api/v1/presets/([^/]+)/macro)", [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto record = ctx.presets.find(id);
    if (!record) return reply_error(res, 404, "There is no preset with the id " + id + ".");
    auto request = macro::parse_macro_request(query_parameters(req.query));
    if (!request) return reply_error(res, 400, request.error());
    const std::shared_ptr<Switcher> switcher = ctx.targets.current();
    auto start = macro_start(ctx, *switcher, *request);
    if (!start) return reply_refusal(res, start.refusal());
    const std::string product = switcher->status().product_identifier.value_or(kUnknownProduct);
    auto built = macro::build_macro(*record, *start, *request, ctx.settings.get().frame_rate_hz, product);
    if (!built) return reply_refusal(res, built.refusal());
    // What the file holds, for the one who asked: the rate the frames were computed at and the size.
    res.set_header("Orvanta-Macro-Animation-Rate", std::to_string(built->move.timing.animation_rate_hz));
    res.set_header("Orvanta-Macro-Sleep-Frames", std::to_string(built->move.timing.sleep_frames));
    res.set_header("Orvanta-Macro-Frames", std::to_string(built->move.frames.size()));
    res.set_header("Orvanta-Macro-Ops", std::to_string(built->ops.size()));
    res.set_header("Orvanta-Macro-Ops-Warning", std::to_string(macro::kMacroOpWarningThreshold));
    res.set_header("Orvanta-Macro-Ops-Limit", std::to_string(macro::kMacroOpHardLimit));
    res.set_content(std::move(built->xml), "application/xml");
  });
}

}  // namespace orvanta::daemon::http
