#include "macro/macro_inputs.h"

namespace orvanta::daemon::macro {

namespace {
// External inputs past this have never been seen named in a macro file; guessing would give the
// switcher a file it may refuse.
constexpr int kLastNamedCamera = 20;
}  // namespace

std::optional<std::string> macro_input_name(int input_id) {
  if (input_id == 0) return "Black";
  if (input_id >= 1 && input_id <= kLastNamedCamera) return "Camera" + std::to_string(input_id);
  if (input_id == 1000) return "ColorBars";
  if (input_id == 2001 || input_id == 2002) return "Color" + std::to_string(input_id - 2000);
  // Media players: 3010 is player 1, 3011 its key, up to 3041 for player 4's key.
  if (input_id >= 3010 && input_id <= 3041 && input_id % 10 <= 1) {
    const std::string player = "MediaPlayer" + std::to_string(input_id / 10 - 300);
    return input_id % 10 == 1 ? player + "Key" : player;
  }
  if (input_id == 6000) return "SuperSource";
  // M/E outputs: 10010 is M/E 1's program, 10011 its preview, up to M/E 4.
  if (input_id >= 10010 && input_id <= 10041 && input_id % 10 <= 1) {
    const std::string me = "ME" + std::to_string(input_id / 10 - 1000);
    return input_id % 10 == 1 ? me + "Preview" : me + "Program";
  }
  return std::nullopt;
}

}  // namespace orvanta::daemon::macro
