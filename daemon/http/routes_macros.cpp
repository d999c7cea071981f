// GET presets/{id}/macro: a preset's move as the macro file the switcher's own software imports.
// POST presets/{id}/macro: the same move stored straight into a slot of the switcher's macro pool.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "http/macro_headers.h"
#include "http/percent_decoding.h"
#include "macro/macro_binary.h"
#include "macro/macro_build.h"
#include "macro/macro_limits.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon::http {
namespace {

// Named in the file when the switcher has not said what it is (the mock, or one still connecting).
constexpr const char* kUnknownProduct = "ATEM";
// How long storing a macro may take, all the switcher's answers together, before it counts as gone. A
// macro at the hard limit is some 90 chunks, a fraction of a second on a switcher that answers.
constexpr auto kStoreTimeout = std::chrono::seconds(10);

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

Outcome<macro::BuiltMacro> built_macro(ApiContext& ctx, const Json& record, const Switcher& switcher, const macro::MacroRequest& request) {
  auto start = macro_start(ctx, switcher, request);
  if (!start) return start.refusal();
  const std::string product = switcher.status().product_identifier.value_or(kUnknownProduct);
  return macro::build_macro(record, *start, request, ctx.settings.get().frame_rate_hz, product);
}

// What the macro holds, for the one who asked: the rate the frames were computed at and the size.
void set_macro_headers(Answer& res, const macro::BuiltMacro& built) {
  res.set_header(std::string(macro_header::kAnimationRate), std::to_string(built.move.timing.animation_rate_hz));
  res.set_header(std::string(macro_header::kSleepFrames), std::to_string(built.move.timing.sleep_frames));
  res.set_header(std::string(macro_header::kFrames), std::to_string(built.move.frames.size()));
  res.set_header(std::string(macro_header::kOps), std::to_string(built.ops.size()));
  res.set_header(std::string(macro_header::kOpsWarning), std::to_string(macro::kMacroOpWarningThreshold));
  res.set_header(std::string(macro_header::kOpsLimit), std::to_string(macro::kMacroOpHardLimit));
}

// The slot a macro is about to be stored in, when it may be: it exists on this switcher, and it is
// empty unless the request says to replace what it holds.
std::optional<Refusal> slot_refusal(const Switcher& switcher, int index, bool replace) {
  const auto pool = switcher.macro_pool();
  if (!pool) return macro_pool_missing(switcher);
  if (index >= static_cast<int>(pool->size())) {
    return Refusal{RefusalKind::Invalid, "This switcher has macro slots 1 to " + std::to_string(pool->size()) + "; there is no " +
                                             macro_slot_text(index) + "."};
  }
  const MacroSlot& slot = (*pool)[static_cast<std::size_t>(index)];
  if (!slot.used || replace) return std::nullopt;
  const std::string held = slot.name.empty() ? "a macro with no name" : "the macro \"" + slot.name + "\"";
  return Refusal{RefusalKind::NotReady, "Macro " + macro_slot_text(index) + " already holds " + held +
                                            "; store with replace to overwrite it, or choose an empty slot."};
}

}  // namespace

Refusal macro_pool_missing(const Switcher& switcher) {
  if (switcher.status().connection != "connected") return Refusal{RefusalKind::NotReady, "The switcher is not connected yet."};
  return Refusal{RefusalKind::NotReady, "The switcher has not reported its macros yet."};
}

Json macro_slot_json(const MacroSlot& slot) {
  Json j = Json::object();
  j["index"] = slot.index;
  j["name"] = slot.name;
  j["description"] = slot.description;
  j["used"] = slot.used;
  return j;
}

void install_macro_routes(Router& router, ApiContext& ctx) {
  router.get(R"(/api/v1/presets/([^/]+)/macro)", [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto record = ctx.presets.find(id);
    if (!record) return reply_error(res, 404, "There is no preset with the id " + id + ".");
    auto request = macro::parse_macro_request(query_parameters(req.query));
    if (!request) return reply_error(res, 400, request.error());
    const std::shared_ptr<Switcher> switcher = ctx.targets.current();
    auto built = built_macro(ctx, *record, *switcher, *request);
    if (!built) return reply_refusal(res, built.refusal());
    set_macro_headers(res, *built);
    res.set_content(std::move(built->xml), "application/xml");
  });

  router.post(
      R"(/api/v1/presets/([^/]+)/macro)", [&ctx](const Request& req, Answer& res) {
        const std::string id = req.matches[1];
        auto body = json_body_or_reply(req, res);
        if (!body) return;
        auto record = ctx.presets.find(id);
        if (!record) return reply_error(res, 404, "There is no preset with the id " + id + ".");
        auto parameters = macro::macro_parameters_of_body(*body);
        if (!parameters) return reply_error(res, 400, parameters.error());
        auto request = macro::parse_macro_request(*parameters);
        if (!request) return reply_error(res, 400, request.error());
        const Json replace = body->contains("replace") ? (*body)["replace"] : Json(false);
        if (!replace.is_boolean() && !replace.is_null()) {
          return reply_error(res, 400, "Whether to overwrite a used slot (replace) must be true or false.");
        }
        const std::shared_ptr<Switcher> switcher = ctx.targets.current();
        auto built = built_macro(ctx, *record, *switcher, *request);
        if (!built) return reply_refusal(res, built.refusal());
        if (auto refused = slot_refusal(*switcher, request->index, replace.is_boolean() && replace.get<bool>())) {
          return reply_refusal(res, *refused);
        }
        MacroUpload upload{request->index, macro::macro_op_bytes(built->ops), built->name, built->description};
        auto slot = switcher->store_macro(upload, std::chrono::steady_clock::now() + kStoreTimeout);
        if (!slot) return reply_refusal(res, slot.refusal());
        Json answer = macro_slot_json(*slot);
        answer["frames"] = built->move.frames.size();
        answer["ops"] = built->ops.size();
        answer["animationRate"] = built->move.timing.animation_rate_hz;
        answer["sleepFrames"] = built->move.timing.sleep_frames;
        set_macro_headers(res, *built);
        reply_json(res, 200, answer);
      },
      Pace::Long);
}

}  // namespace orvanta::daemon::http
