/*
 * Turns a capture request and a switcher's current boxes into a preset record. The request is
 * checked before the switcher is asked for anything, so a malformed body is refused whatever state
 * the switcher is in.
 */
#include "switcher/capture.h"

#include <utility>

#include "model/box_json.h"
#include "presets/preset_records.h"
#include "switcher/engine_check.h"

namespace orvanta::daemon {

Json preset_source_of(const Switcher& switcher) {
  const auto status = switcher.status();
  return preset_source(status.mode, status.product_identifier ? Json(*status.product_identifier) : Json(nullptr));
}

Outcome<Json> capture_preset_record(Json body, const Switcher& switcher) {
  if (auto s = validate_name_and_grid(body); !s) return Refusal{RefusalKind::Invalid, s.error()};
  if (auto s = check_new_preset_name(body); !s) return Refusal{RefusalKind::Invalid, s.error()};
  const auto engine = super_source_id_of(body);
  if (!engine) return Refusal{RefusalKind::Invalid, engine.error()};
  if (auto refused = engine_refusal(switcher, *engine)) return *refused;
  // An engine can exist and still have no boxes to give; that is refused, not recorded as an empty
  // layout.
  const auto boxes = switcher.boxes(*engine);
  if (!boxes) return state_unavailable(*engine);
  Json layout_body = std::move(body);
  layout_body.erase("superSourceId");
  Json super_source = Json::object();
  // Boxes captured from engine 1 are stored under id 0 too.
  super_source["id"] = 0;
  super_source["boxes"] = boxes_json(*boxes);
  layout_body["superSource"] = std::move(super_source);
  layout_body.erase("motion");
  return new_preset_record(layout_body, preset_source_of(switcher));
}

}  // namespace orvanta::daemon
