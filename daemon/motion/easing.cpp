/*
 * Maps progress through an easing curve, with one table tying each curve to its name and exponent
 * and serving the lookups both ways, the list of names and the formula.
 */
#include "motion/easing.h"

#include <cmath>

namespace orvanta::daemon::motion {

namespace {

struct EasingEntry {
  Easing easing;
  std::string_view name;
  int exponent;  // 0 for linear
};

// Row order matters twice: easing_names returns it, and entry_of falls back to row 1, the cubic.
constexpr EasingEntry kEasings[] = {
    {Easing::Quadratic, "ease-in-out-quadratic", 2},
    {Easing::Cubic, "ease-in-out-cubic", 3},
    {Easing::Quartic, "ease-in-out-quartic", 4},
    {Easing::Quintic, "ease-in-out-quintic", 5},
    {Easing::Linear, "linear", 0},
};

const EasingEntry& entry_of(Easing easing) {
  for (const auto& entry : kEasings) {
    if (entry.easing == easing) return entry;
  }
  return kEasings[1];
}

}  // namespace

std::string_view easing_name(Easing easing) { return entry_of(easing).name; }

std::optional<Easing> easing_from_name(std::string_view name) {
  for (const auto& entry : kEasings) {
    if (entry.name == name) return entry.easing;
  }
  return std::nullopt;
}

std::vector<std::string_view> easing_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : kEasings) names.push_back(entry.name);
  return names;
}

double easeProgress(double p, Easing easing) {
  const int n = entry_of(easing).exponent;
  if (n == 0) return p;
  // Both halves give 0.5 at p = 0.5, so the curve has no jump. For cubic, 0.25 gives 4 · 0.015625
  // = 0.0625 and 0.75 gives 1 - 0.125 / 2 = 0.9375.
  if (p < 0.5) return std::pow(2.0, n - 1) * std::pow(p, n);
  return 1.0 - std::pow(2.0 - 2.0 * p, n) / 2.0;
}

double easeProgress(double p, std::string_view name) {
  return easeProgress(p, easing_from_name(name).value_or(Easing::Cubic));
}

}  // namespace orvanta::daemon::motion
