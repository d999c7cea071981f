#pragma once
// A stored preset's move as a macro: from a starting layout to the preset's, planned as a recall
// plans it, as ops, checked against the limits, and written as the macro file.
#include <cstddef>
#include <string>

#include "macro/macro_frames.h"
#include "macro/macro_request.h"
#include "model/box_state.h"
#include "model/json.h"
#include "model/refusal.h"

namespace orvanta::daemon::macro {

struct BuiltMacro {
  MacroMove move;
  MacroOps ops;
  std::string name;         // as the file and the switcher's slot hold it
  std::string description;  // what the slot says of the macro when the service stores it
  std::string xml;
  bool above_warning = false;  // more ops than a switcher is known to take
};

// A stored preset's layout laid over `base`, as a recall of it would leave the engine.
Outcome<SuperSourceBoxes> preset_layout(const Json& record, const SuperSourceBoxes& base);

// `show_rate_hz` is the show's animation rate; `product` the switcher model named in the file.
Outcome<BuiltMacro> build_macro(const Json& preset, const SuperSourceBoxes& start, const MacroRequest& request,
                                int show_rate_hz, const std::string& product);

}  // namespace orvanta::daemon::macro
