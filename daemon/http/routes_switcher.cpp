// GET status, POST connection, GET/PUT settings, GET state.
#include "http/api_context.h"
#include "http/json_reply.h"
#include "model/box_json.h"
#include "model/clock_text.h"

namespace orvanta::daemon::http {

// Missing values are told in two ways: productIdentifier is left out, while connectedHost is there
// as null. updatedAt is the time this answer was made, not the time the status last changed.
Json atem_status_json(const SwitcherStatus& status) {
  Json j = Json::object();
  j["mode"] = status.mode;
  j["connection"] = status.connection;
  if (status.product_identifier) j["productIdentifier"] = *status.product_identifier;
  j["connectedHost"] = status.connected_host ? Json(*status.connected_host) : Json(nullptr);
  j["updatedAt"] = iso_utc_now();
  return j;
}

namespace {

// Keeps the key in the answer with null for a value not known yet, so clients see the same set of
// keys either way.
Json optional_json(const auto& value) { return value ? Json(*value) : Json(nullptr); }

// The box as the service sees it, with the switcher's own crop beside it: cropTop and the rest read
// 0 while cropping is off, switcherCrop keeps what the switcher holds.
Json reported_box_json(int id, const ReportedBox& box) {
  Json j = box_record_json(id, box.state);
  j["cropped"] = box.crop.cropped;
  j["switcherCrop"] = {{"top", box.crop.top}, {"right", box.crop.right}, {"bottom", box.crop.bottom}, {"left", box.crop.left}};
  return j;
}

// Each part is asked of the switcher in a separate call, so a change arriving in between may show
// in one part and not in another.
Json state_json(const Switcher& switcher) {
  Json engines = Json::array();
  const int count = switcher.super_source_count();
  for (int e = 0; e < count; ++e) {
    auto boxes = switcher.reported_boxes(e);
    // An engine that has not reported its boxes is skipped, so a place in the list is not an
    // engine number: if only engine 1 has reported, the list holds one entry, with id 1. Clients
    // must go by "id".
    if (!boxes) continue;
    Json list = Json::array();
    for (int b = 0; b < kBoxesPerSuperSource; ++b) list.push_back(reported_box_json(b, (*boxes)[static_cast<size_t>(b)]));
    Json entry = Json::object();
    entry["id"] = e;
    entry["boxes"] = std::move(list);
    engines.push_back(std::move(entry));
  }
  Json inputs = Json::array();
  for (const auto& in : switcher.inputs()) {
    Json i = Json::object();
    i["id"] = in.id;
    i["shortName"] = in.short_name;
    i["longName"] = in.long_name;
    Json uses = Json::array();
    for (const auto name : availability_names(in.availability)) uses.push_back(std::string(name));
    i["availability"] = std::move(uses);
    inputs.push_back(std::move(i));
  }
  const SwitcherIdentity identity = switcher.identity();
  Json state = Json::object();
  state["protocolVersion"] = optional_json(identity.protocol_version);
  state["modelId"] = optional_json(identity.model_id);
  state["superSources"] = std::move(engines);
  state["inputs"] = std::move(inputs);
  return state;
}

}  // namespace

void install_switcher_routes(Router& router, ApiContext& ctx) {
  router.get(
      "/api/v1/status", [&ctx](const Request&, Answer& res) {
        reply_json(res, 200, atem_status_json(ctx.targets.current()->status()));
      },
      Pace::Quick);

  router.post("/api/v1/connection", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    // The host must be named, as text or null; a missing key or a number is refused. Null and ""
    // both reach `connect` as the empty text.
    if (!body->contains("host") || !((*body)["host"].is_string() || (*body)["host"].is_null())) {
      return reply_error(res, 400, "Give the ATEM's address as text (host); an empty text means no switcher.");
    }
    const std::string host = (*body)["host"].is_null() ? "" : (*body)["host"].get<std::string>();
    const auto status = ctx.connect(host);
    if (!status) return reply_refusal(res, status.refusal());
    reply_json(res, 200, atem_status_json(*status));
  });

  router.get("/api/v1/settings", [&ctx](const Request&, Answer& res) {
    reply_json(res, 200, settings_json(ctx.settings.get()));
  });

  router.put("/api/v1/settings", [&ctx](const Request& req, Answer& res) {
    auto body = json_body_or_reply(req, res);
    if (!body) return;
    // A trial run against the settings as they are now, so that a bad body is answered 400 before
    // anything is changed.
    auto checked = apply_settings_body(ctx.settings.get(), *body);
    if (!checked) return reply_error(res, 400, checked.error());
    // The body is applied again, to the settings `change` passes in, because another request may
    // have changed them since the trial. An error from this step is answered 500, not 400.
    auto stored = ctx.settings.change(
        [&](const ServiceSettings& current) { return apply_settings_body(current, *body); },
        [&](const ServiceSettings& before, const ServiceSettings& after) {
          // Without this test, a change to some other setting would also set the mock's engine
          // count again.
          if (after.mock_super_source_count == before.mock_super_source_count) return;
          // The count itself is in the settings file; only the mock's remembered boxes can be lost.
          if (auto s = ctx.targets.mock()->set_super_source_count(after.mock_super_source_count); !s) {
            // A failure here is only reported: it does not undo the settings, and the client is
            // not told of it.
            ctx.report("Could not save the mock switcher: " + s.error());
          }
        });
    if (!stored) return reply_error(res, 500, stored.error());
    reply_json(res, 200, settings_json(*stored));
  });

  router.get(
      "/api/v1/state", [&ctx](const Request&, Answer& res) {
        // The pointer from `current` lasts until this statement ends, which keeps the switcher
        // alive while its state is read, even if the target changes meanwhile.
        reply_json(res, 200, state_json(*ctx.targets.current()));
      },
      Pace::Quick);
}

}  // namespace orvanta::daemon::http
