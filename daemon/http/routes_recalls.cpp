// POST recalls and PUT editor/selection.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "recall/plan_json.h"

namespace orvanta::daemon::http {

// Shared by POST recalls and the companion's recall. A refusal is answered as such; otherwise the
// status is 200 whatever the outcome, so a client must read "result", and "reason" when there is
// one, to learn what happened.
void run_recall(Answer& res, ApiContext& ctx, const RecallRequest& request) {
  const auto result = ctx.recalls.recall(request);
  if (!result) return reply_refusal(res, result.refusal());
  Json answer = Json::object();
  answer["result"] = std::string(recall::outcome_name(result->outcome));
  answer["plan"] = recall::plan_json(result->plan);
  answer["presetId"] = request.preset_id;
  answer["superSourceId"] = request.super_source_id;
  answer["live"] = request.live;
  if (!result->reason.empty()) answer["reason"] = result->reason;
  reply_json(res, 200, answer);
}

void install_recall_routes(Router& router, ApiContext& ctx) {
  router.post(
      "/api/v1/recalls", [&ctx](const Request& req, Answer& res) {
        auto body = json_body_or_reply(req, res);
        if (!body) return;
        // A motion name the parser does not know is refused with 400, as the caller wrote it in
        // this very request.
        auto request = parse_recall_request(*body, motion::UnknownNames::Refuse);
        if (!request) return reply_error(res, 400, request.error());
        run_recall(res, ctx, *request);
      },
      Pace::Long);

  router.put(
      "/api/v1/editor/selection", [&ctx](const Request& req, Answer& res) {
        auto body = json_body_or_reply(req, res);
        if (!body) return;
        // A missing presetId counts as null, so {} clears the selection just as {"presetId": null}
        // does. Whether such a preset exists is not checked here.
        const Json id = body->contains("presetId") ? (*body)["presetId"] : Json(nullptr);
        if (!id.is_null() && !id.is_string()) return reply_error(res, 400, "The selected preset id (presetId) must be text or null.");
        ctx.selection.set(id);
        Json answer = Json::object();
        answer["presetId"] = id;
        reply_json(res, 200, answer);
      },
      Pace::Quick);
}

}  // namespace orvanta::daemon::http
