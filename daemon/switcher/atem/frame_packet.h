#pragma once
// Turning one animation frame into the payload of one packet: a CSBP for every box whose wanted
// state differs from what the switcher holds, with mask bits for exactly the fields that differ.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "switcher/atem/commands.h"

namespace orvanta::daemon::atem {

using BoxKey = std::pair<int, int>;  // (SuperSource, box)

std::uint16_t changed_fields_mask(const WireBox& from, const WireBox& to);

// The command that takes a box from `from` (none: unknown, so every field is sent) to `to`; none
// when nothing differs.
std::optional<BoxCommand> box_command_for(BoxKey key, const std::optional<WireBox>& from, const WireBox& to);

struct FramePayload {
  Bytes payload;                      // concatenated CSBP commands; empty when nothing changed
  std::map<BoxKey, WireBox> written;  // the boxes the payload sets, at their new values
};

// Cuts a payload of whole commands into pieces of at most `limit` bytes, each of whole commands,
// in order. A payload that fits stays one piece.
std::vector<Bytes> split_at_commands(ByteView payload, std::size_t limit);

FramePayload build_frame_payload(const std::map<BoxKey, WireBox>& wanted,
                                 const std::function<std::optional<WireBox>(BoxKey)>& current,
                                 ProtocolVersion version);

}  // namespace orvanta::daemon::atem
