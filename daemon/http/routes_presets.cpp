// The preset library: list, read, create, update, delete, replace all, reorder, capture, and what the
// last start set aside.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "presets/library_cache.h"
#include "presets/library_order.h"
#include "presets/preset_records.h"
#include "switcher/capture.h"

namespace orvanta::daemon::http {
namespace {

// Captures one path segment. As a route must match the whole path, presets/a gives the id "a",
// while presets/a/macro does not match and is left to its own route.
constexpr const char* kPresetPath = R"(/api/v1/presets/([^/]+))";

void not_found(Answer& res, const std::string& id) {
  reply_error(res, 404, "There is no preset with the id " + id + ".");
}

// The short form of the library, used by both the list and the answer to a reorder, so a client
// can read the two alike.
Json summaries(const PresetRecords& records) {
  Json list = Json::array();
  for (const auto& record : records) list.push_back(preset_summary(*record));
  return list;
}

}  // namespace

void install_preset_routes(Router& router, ApiContext& ctx) {
  // Caches finished text, not a Json value, so an unchanged library is not serialised again for
  // each request. The handler and the quickness test below share this one cache.
  auto list = std::make_shared<LibraryCache<std::string>>(
      [](const LibrarySnapshot& library) { return json_text(summaries(library.records)); });
  // Kept bytes, shared with every answer that sends them: given on the connection's own thread,
  // unless a changed library's list must be made first.
  router.get(
      "/api/v1/presets", [&ctx, list](const Request&, Answer& res) { reply_json_text(res, 200, list->of(ctx.presets.all())); },
      Pace::MayBlock, [&ctx, list] { return list->holds(ctx.presets.all()); });

  router.post("/api/v1/presets/capture", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    // The body is moved into the capture and must not be read afterwards; the answer is made from
    // the record instead.
    const auto record = capture_preset_record(std::move(*body), *ctx.targets.current());
    if (!record) return reply_refusal(res, record.refusal());
    // Stored before the 201 goes out, so a client is not told of a preset the library refused.
    if (auto s = ctx.presets.add_front(*record); !s) return reply_refusal(res, s.refusal());
    reply_json(res, 201, *record);
  });

  router.post("/api/v1/presets", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    // The checks run in this order and the first to fail gives the message. The record is built
    // only from a body that passed all three.
    if (auto s = validate_preset_body(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = check_new_preset_name(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = validate_preset_motion(*body, motion::UnknownNames::Refuse); !s) return reply_error(res, 400, s.error());
    const Json record = new_preset_record(*body, preset_source_of(*ctx.targets.current()));
    if (auto s = ctx.presets.add_front(record); !s) return reply_refusal(res, s.refusal());
    reply_json(res, 201, record);
  });

  router.put("/api/v1/presets", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (!body->contains("presets")) return reply_error(res, 400, "The request must hold a list of presets (presets).");
    const Json& presets = (*body)["presets"];
    // The list as a whole is checked first, because the loop below indexes into it.
    if (auto s = validate_library(presets); !s) return reply_error(res, 400, s.error());
    // Nothing is stored until each preset has passed, so one bad entry leaves the library as it
    // was. Messages count from 1: a fault at i = 2 is told as "Preset 3".
    for (std::size_t i = 0; i < presets.size(); ++i) {
      if (auto s = check_new_preset_name(presets[i]); !s) {
        return reply_error(res, 400, "Preset " + std::to_string(i + 1) + ": " + s.error());
      }
      // Unlike a single new preset, a whole library may carry motion names the service does not
      // know; they count as the default and do not stop the replacement.
      if (auto s = validate_preset_motion(presets[i], motion::UnknownNames::MeanDefault); !s) {
        return reply_error(res, 400, "Preset " + std::to_string(i + 1) + ": " + s.error());
      }
    }
    if (auto s = ctx.presets.replace_all(std::vector<Json>(presets.begin(), presets.end())); !s) {
      return reply_refusal(res, s.refusal());
    }
    reply_json(res, 200, presets);
  });

  // Its own address rather than presets/order: any id but one holding "/" can be stored, "order"
  // included, and PUT presets/{id} must keep reaching it.
  router.put("/api/v1/preset-order", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    const auto ids = read_preset_order(*body);
    if (!ids) return reply_error(res, 400, ids.error());
    // Answers with the records as the library returned them after the reorder, not with the ids
    // that were sent.
    const auto ordered = ctx.presets.reorder(*ids);
    if (!ordered) return reply_refusal(res, ordered.refusal());
    reply_json(res, 200, summaries(*ordered));
  });

  // Its own address for the same reason: what the last start could not read of the stored library.
  router.get("/api/v1/presets-set-aside", [&ctx](const Request&, Answer& res) {
    Json answer = Json::object();
    // The key is there even when nothing was set aside, as null. When something was, path and
    // presets may each be null on their own, while the reason is given as it stands.
    answer["setAside"] = nullptr;
    if (const auto aside = ctx.presets.set_aside()) {
      Json told = Json::object();
      told["path"] = aside->path ? Json(aside->path->string()) : Json(nullptr);
      told["presets"] = aside->presets ? Json(*aside->presets) : Json(nullptr);
      told["reason"] = aside->reason;
      answer["setAside"] = std::move(told);
    }
    reply_json(res, 200, answer);
  });

  router.get(
      kPresetPath, [&ctx](const Request& req, Answer& res) {
        const std::string id = req.matches[1];
        auto record = ctx.presets.find(id);
        if (!record) return not_found(res, id);
        reply_json(res, 200, *record);
      },
      Pace::Quick);

  router.put(kPresetPath, [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    if (auto s = validate_preset_body(*body); !s) return reply_error(res, 400, s.error());
    if (auto s = check_new_preset_name(*body); !s) return reply_error(res, 400, s.error());
    // How strictly motion names are judged depends on the stored record, or on null when the id is
    // unknown. The pointer is good only until the end of this statement, since what `find`
    // returned is a temporary.
    const auto names = update_motion_names(ctx.presets.find(id).get(), *body);
    if (auto s = validate_preset_motion(*body, names); !s) return reply_error(res, 400, s.error());
    // The new record is made from the one `update` hands over, not from the one looked up above,
    // which another request may have changed since.
    auto updated = ctx.presets.update(id, [&](const Json& stored) { return updated_preset_record(stored, *body); });
    // Two layers to unwrap: a failed outer result is a refusal, and an empty inner one means no
    // preset has this id. Only after both tests may the record be read.
    if (!updated) return reply_refusal(res, updated.refusal());
    if (!*updated) return not_found(res, id);
    reply_json(res, 200, **updated);
  });

  router.del(kPresetPath, [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    auto removed = ctx.presets.remove(id);
    // An error here is a failed removal and gives 500; a false value means there was nothing to
    // remove, so deleting the same id twice gives 204 and then 404.
    if (!removed) return reply_error(res, 500, removed.error());
    if (!*removed) return not_found(res, id);
    res.status = 204;
  });
}

}  // namespace orvanta::daemon::http
