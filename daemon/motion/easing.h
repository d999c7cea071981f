#pragma once
// The easing curves a box's move can follow. The Editor's preview uses the same formulas, so what the
// user previews is what the switcher shows.
#include <optional>
#include <string_view>
#include <vector>

namespace orvanta::daemon::motion {

enum class Easing { Linear,
                    Quadratic,
                    Cubic,
                    Quartic,
                    Quintic };

// "linear", "ease-in-out-quadratic", "ease-in-out-cubic", "ease-in-out-quartic", "ease-in-out-quintic".
std::string_view easing_name(Easing easing);

// The curve of a name the curves know; none for any other name.
std::optional<Easing> easing_from_name(std::string_view name);

// Every name above, in the order the Editor's drop-down offers them.
std::vector<std::string_view> easing_names();

// Progress p (0..1) of a box's own window mapped through the curve: p itself for linear, otherwise
// 2^(n-1)·p^n below 0.5 and 1 - (2 - 2p)^n / 2 from there, n being the curve's exponent.
double easeProgress(double p, Easing easing);
// A name the curves do not know follows the cubic curve (exponent 3), as in the preview.
double easeProgress(double p, std::string_view easing_name);

}  // namespace orvanta::daemon::motion
