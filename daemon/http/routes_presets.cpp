// The preset library: list, read, create, update, delete, replace all, capture.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "model/box_json.h"
#include "presets/preset_records.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon::http {
namespace {

constexpr const char* kPresetPath = R"(/api/v1/presets/([^/]+))";

Json source_of(const Switcher& switcher) {
  const auto status = switcher.status();
  return preset_source(status.mode, status.product_identifier ? Json(*status.product_identifier) : Json(nullptr));
}

void not_found(Answer& res, const std::string& id) {
  reply_error(res, 404, "There is no preset with the id " + id + ".");
}

}  // namespace

void install_preset_routes(Router& router, ApiContext& ctx) {
  router.get("/api/v1/presets", [&ctx](const Request&, Answer& res) {
    Json list = Json::array();
    for (const auto& record : ctx.presets.all()) list.push_back(preset_summary(record));
    reply_json(res, 200, list);
  });

  router.post("/api/v1/presets/capture", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (auto s = validate_name_and_grid(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = check_new_preset_name(*body); !s) return reply_error(res, 400, s.error());
    int engine = 0;
    if (body->contains("superSourceId") && !(*body)["superSourceId"].is_null()) {
      const auto id = whole_number((*body)["superSourceId"]);
      if (!id || *id < 0) return reply_error(res, 400, "The SuperSource engine (superSourceId) must be a whole number such as 0 or 1.");
      engine = static_cast<int>(*id);
    }
    const auto switcher = ctx.targets.current();
    if (auto refused = engine_refusal(*switcher, engine)) return reply_error(res, refused->status, refused->message);
    const auto boxes = switcher->boxes(engine);
    if (!boxes) return reply_error(res, 409, "SuperSource " + std::to_string(engine + 1) + " state is unavailable");
    Json layout_body = std::move(*body);
    layout_body.erase("superSourceId");
    Json super_source = Json::object();
    super_source["id"] = 0;
    super_source["boxes"] = boxes_json(*boxes);
    layout_body["superSource"] = std::move(super_source);
    layout_body.erase("motion");
    const Json record = new_preset_record(layout_body, source_of(*switcher));
    if (auto s = ctx.presets.add_front(record); !s) return reply_error(res, 500, s.error());
    reply_json(res, 201, record);
  });

  router.post("/api/v1/presets", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (auto s = validate_preset_body(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = check_new_preset_name(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = validate_preset_motion(*body); !s) return reply_error(res, 400, s.error());
    const Json record = new_preset_record(*body, source_of(*ctx.targets.current()));
    if (auto s = ctx.presets.add_front(record); !s) return reply_error(res, 500, s.error());
    reply_json(res, 201, record);
  });

  router.put("/api/v1/presets", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (!body->contains("presets")) return reply_error(res, 400, "The request must hold a list of presets (presets).");
    const Json& presets = (*body)["presets"];
    if (auto s = validate_library(presets); !s) return reply_error(res, 400, s.error());
    for (std::size_t i = 0; i < presets.size(); ++i) {
      if (auto s = validate_preset_motion(presets[i]); !s) {
        return reply_error(res, 400, "Preset " + std::to_string(i + 1) + ": " + s.error());
      }
    }
    std::vector<Json> records(presets.begin(), presets.end());
    if (auto s = ctx.presets.replace_all(records); !s) return reply_error(res, 500, s.error());
    reply_json(res, 200, Json(records));
  });

  router.get(kPresetPath, [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto record = ctx.presets.find(id);
    if (!record) return not_found(res, id);
    reply_json(res, 200, *record);
  }, Pace::Quick);

  router.put(kPresetPath, [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (auto s = validate_preset_body(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = check_new_preset_name(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = validate_preset_motion(*body); !s) return reply_error(res, 400, s.error());
    auto updated = ctx.presets.update(id, [&](const Json& stored) { return updated_preset_record(stored, *body); });
    if (!updated) return reply_error(res, 500, updated.error());
    if (!*updated) return not_found(res, id);
    reply_json(res, 200, **updated);
  });

  router.del(kPresetPath, [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto removed = ctx.presets.remove(id);
    if (!removed) return reply_error(res, 500, removed.error());
    if (!*removed) return not_found(res, id);
    res.status = 204;
  });
}

}  // namespace orvanta::daemon::http
