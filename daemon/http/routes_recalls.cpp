// POST recalls and PUT editor/selection.
#include "http/api_context.h"
#include "http/json_reply.h"

namespace orvanta::daemon::http {

void install_recall_routes(Router& router, ApiContext& ctx) {
  router.post("/api/v1/recalls", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    auto request = parse_recall_request(*body);
    if (!request) return reply_error(res, 400, request.error());
    const auto answer = ctx.recalls.recall(*request);
    reply_json(res, answer.status, answer.body);
  });

  router.put("/api/v1/editor/selection", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    const Json id = body->contains("presetId") ? (*body)["presetId"] : Json(nullptr);
    if (!id.is_null() && !id.is_string()) return reply_error(res, 400, "The selected preset id (presetId) must be text or null.");
    ctx.selection.set(id);
    Json answer = Json::object();
    answer["presetId"] = id;
    reply_json(res, 200, answer);
  }, Pace::Quick);
}

}  // namespace orvanta::daemon::http
