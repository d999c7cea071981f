#pragma once
// The names a macro file uses for switcher inputs (a macro refers to inputs by name, never by
// number or by the labels the user gave them).
#include <optional>
#include <string>

namespace orvanta::daemon::macro {

// None for an input the file has no name for known to us.
std::optional<std::string> macro_input_name(int input_id);

}  // namespace orvanta::daemon::macro
