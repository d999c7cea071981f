#pragma once
// How many ops a macro may hold. No switcher says what it accepts; a macro this size has been seen
// stored and played on a device, so anything larger is a risk the user is told about.
#include <cstddef>

namespace orvanta::daemon::macro {

inline constexpr std::size_t kMacroOpWarningThreshold = 171;
// Well past anything tried on a device; a macro beyond it is refused rather than handed over.
inline constexpr std::size_t kMacroOpHardLimit = 10000;

}  // namespace orvanta::daemon::macro
