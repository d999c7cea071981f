#pragma once
// Capture: a switcher's current layout on one engine as a new preset record.
#include "model/json.h"
#include "model/refusal.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

// The record's `source`: which kind of switcher the layout came from.
Json preset_source_of(const Switcher& switcher);

// `body` is a capture request (name, grids, superSourceId); the record holds the engine's boxes as
// they are now and no motion. Refused when the body is invalid or the engine cannot be read.
Outcome<Json> capture_preset_record(Json body, const Switcher& switcher);

}  // namespace orvanta::daemon
