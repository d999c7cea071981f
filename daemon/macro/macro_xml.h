#pragma once
// The macro file the switcher's own software imports: one macro in a macro pool.
#include <string>

#include "common/result.h"
#include "macro/macro_ops.h"

namespace orvanta::daemon::macro {

struct MacroFileInfo {
  std::string product;  // the switcher model's name
  int index = 0;        // the macro slot, 0..99
  std::string name;
  std::string description;
};

inline constexpr int kMacroSlots = 100;

// Fails, with a sentence, for an input the file has no name for.
Result<std::string> macro_xml(const MacroFileInfo& info, const MacroOps& ops);

// A geometry value as the file writes it: the 16.16 fixed-point value, at most six significant
// digits, trailing zeros dropped.
std::string file_number(OpKind kind, int units);

}  // namespace orvanta::daemon::macro
