#pragma once
// A switcher's macro pool as the service sees it: numbered slots, each used or empty, with a name and
// a description. What a macro does is its list of ops in the switcher's stored form (macro_binary.h).
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::daemon {

struct MacroSlot {
  int index = 0;  // 0-based, as on the wire; people count slots from 1
  bool used = false;
  std::string name;
  std::string description;
  bool operator==(const MacroSlot&) const = default;
};

struct MacroUpload {
  int index = 0;
  std::vector<std::uint8_t> ops;  // the stored form: ops one after another, little-endian
  std::string name;
  std::string description;
};

// The slot as people name it: "slot 5" for index 4.
inline std::string macro_slot_text(int index) { return "slot " + std::to_string(index + 1); }

}  // namespace orvanta::daemon
