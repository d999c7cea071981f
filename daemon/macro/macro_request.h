#pragma once
// The choices of a macro request (engine, start, slot, name, the switcher's frame rate, the macro's
// animation rate), each checked.
#include <map>
#include <optional>
#include <string>

#include "common/result.h"
#include "model/json.h"

namespace orvanta::daemon::macro {

// A macro's name has to fit the switcher's name field with its terminating zero.
inline constexpr std::size_t kMaxMacroNameBytes = 63;
// The same for its description.
inline constexpr std::size_t kMaxMacroDescriptionBytes = 127;
// Video frame rates go no higher; the bound keeps the sleep arithmetic small.
inline constexpr int kMaxSwitcherFrameRateHz = 240;
// A macro's own animation rate stays within what a recall may play.
inline constexpr int kMinMacroAnimationRateHz = 1;
inline constexpr int kMaxMacroAnimationRateHz = 60;

struct MacroRequest {
  int super_source_id = 0;
  std::optional<std::string> from_preset;     // none: start from the switcher's layout now
  int index = 0;                              // the switcher's macro slot, 0..99
  std::optional<std::string> name;            // none: the preset's name
  std::optional<int> switcher_frame_rate_hz;  // none: one switcher frame per animation frame
  std::optional<int> animation_rate_hz;       // none: the show's animation rate
};

// From the query's name=value pairs: superSourceId, from, index, name, switcherFrameRate, animationRate.
Result<MacroRequest> parse_macro_request(const std::map<std::string, std::string>& parameters);

// A JSON body's members as the same pairs, so that a body is checked exactly as a query is. A member
// of the wrong type keeps its JSON text and meets the query's refusal; null counts as absent.
Result<std::map<std::string, std::string>> macro_parameters_of_body(const Json& body);

// The preset's name cut to what a macro's name can hold, never inside a character.
std::string macro_name_from(const std::string& preset_name);

// What a macro stored by the service says of itself in the switcher's description.
std::string macro_description_for(const std::string& preset_name);

}  // namespace orvanta::daemon::macro
