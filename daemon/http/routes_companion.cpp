// Companion: the verified presets, the editor's selection, the presets and their recall, the
// switcher's macros, LAN access.
#include "companion/verification.h"
#include "http/api_context.h"
#include "http/json_reply.h"
#include "model/box_json.h"
#include "presets/library_cache.h"

namespace orvanta::daemon::http {
namespace {

using StoredLayouts = LibraryCache<std::vector<companion::StoredLayout>>;

// Takes the current switcher once and reads both the boxes and the link status from it, so a
// change of target halfway through cannot mix two switchers in one answer.
Json current_companion_status(ApiContext& ctx, StoredLayouts& layouts) {
  const auto switcher = ctx.targets.current();
  // An engine whose boxes are not known keeps its place with an empty optional, so
  // companion_status still learns that it exists.
  std::vector<std::pair<int, std::optional<SuperSourceBoxes>>> engines;
  const int count = switcher->super_source_count();
  for (int e = 0; e < count; ++e) engines.emplace_back(e, switcher->boxes(e));
  Json status = companion::companion_status(*layouts.of(ctx.presets.all()), engines);
  // A control surface shows whether the switcher itself is there, not only the service.
  const SwitcherStatus link = switcher->status();
  Json about = Json::object();
  about["mode"] = link.mode;
  about["connection"] = link.connection;
  // The key is left out, not null, while the product is unknown; clients must test for it.
  if (link.product_identifier) about["productIdentifier"] = *link.product_identifier;
  status["switcher"] = std::move(about);
  return status;
}

// Cuts the records down to id and name. A record without a name still gets a row: one with the id
// "a" gives {"id": "a", "name": ""}. The id is read untested, so the records must hold one.
Json companion_presets(const PresetRecords& records) {
  Json list = Json::array();
  for (const auto& record : records) {
    Json row = Json::object();
    row["id"] = (*record)["id"];
    row["name"] = record->contains("name") ? (*record)["name"] : Json("");
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace

// The handlers keep `ctx` by reference, so it must outlive the router. The caches are locals here,
// and the handlers share ownership of them so that they live on after this returns.
void install_companion_routes(Router& router, ApiContext& ctx) {
  auto layouts = std::make_shared<StoredLayouts>(
      [](const LibrarySnapshot& library) { return companion::stored_layouts(library.records); });
  router.get("/api/v1/companion/status", [&ctx, layouts](const Request&, Answer& res) {
    reply_json(res, 200, current_companion_status(ctx, *layouts));
  });

  router.get(
      "/api/v1/companion/selection", [&ctx](const Request&, Answer& res) {
        Json answer = Json::object();
        answer["presetId"] = ctx.selection.get();
        reply_json(res, 200, answer);
      },
      Pace::Quick);

  auto presets = std::make_shared<LibraryCache<std::string>>(
      [](const LibrarySnapshot& library) { return json_text(companion_presets(library.records)); });
  router.get(
      "/api/v1/companion/presets", [&ctx, presets](const Request&, Answer& res) { reply_json_text(res, 200, presets->of(ctx.presets.all())); },
      Pace::MayBlock, [&ctx, presets] { return presets->holds(ctx.presets.all()); });

  // Recalls a stored preset, with its stored motion, onto the current target.
  router.post(R"(/api/v1/companion/presets/([^/]+)/recall)", [&ctx](const Request& req, Answer& res) {
    const std::string id = req.matches[1];
    // An empty body is accepted and leaves the defaults in force; one that is sent but cannot be
    // read has already been answered by the time this returns.
    Json options = Json::object();
    if (!req.body.empty()) {
      auto body = json_body_or_reply(req, res);
      if (!body) return;
      options = std::move(*body);
    }
    auto record = ctx.presets.find(id);
    if (!record) return reply_error(res, 404, "There is no preset with the id " + id + ".");
    // Builds the same JSON that POST recalls takes, so one parser checks both. From the body only
    // superSourceId is used, 0 when missing; the layout and the motion come from the stored
    // record.
    Json recall = Json::object();
    recall["presetId"] = id;
    recall["live"] = true;
    recall["superSource"] = (*record)["superSource"];
    if (record->contains("motion")) recall["motion"] = (*record)["motion"];
    recall["superSourceId"] = options.contains("superSourceId") ? options["superSourceId"] : Json(0);
    // A motion name the parser does not know counts as the default here, where POST recalls
    // refuses it, so a stored preset with such a name can still be recalled.
    auto request = parse_recall_request(recall, motion::UnknownNames::MeanDefault);
    if (!request) return reply_error(res, 400, request.error());
    run_recall(res, ctx, *request);
  },
              Pace::Long);

  // Starts a macro stored in the switcher, as its own macro buttons do.
  router.post(R"(/api/v1/companion/macros/([^/]+)/run)", [&ctx](const Request& req, Answer& res) {
    // The text goes on unparsed; run_switcher_macro turns it into a slot number, so "4" runs slot
    // 5 and "x" is answered 400.
    run_switcher_macro(res, ctx, req.matches[1]);
  });
}

void install_companion_lan_routes(Router& router, ApiContext& ctx) {
  router.get(
      "/api/v1/companion/lan", [&ctx](const Request&, Answer& res) {
        reply_json(res, 200, ctx.lan.settings_json());
      },
      Pace::Quick);
  router.put("/api/v1/companion/lan", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    // The answer is what `put` returned, not an echo of the body.
    const auto settings = ctx.lan.put(*body);
    if (!settings) return reply_refusal(res, settings.refusal());
    reply_json(res, 200, *settings);
  });
}

}  // namespace orvanta::daemon::http
