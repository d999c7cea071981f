/*
 * Sends the switcher only what a frame changes. build_frame_payload asks `current` for each wanted
 * box, box_command_for turns the two states into a masked command or none, and the encoded
 * commands pile up in one buffer. split_at_commands cuts such a buffer by the length in each
 * command header. No function here keeps state between calls.
 */
#include "switcher/atem/frame_packet.h"

#include "switcher/atem/command_frame.h"

namespace orvanta::daemon::atem {

std::uint16_t changed_fields_mask(const WireBox& from, const WireBox& to) {
  using namespace box_mask;
  std::uint16_t mask = 0;
  if (from.enabled != to.enabled) mask |= kEnabled;
  if (from.source != to.source) mask |= kSource;
  if (from.x != to.x) mask |= kX;
  if (from.y != to.y) mask |= kY;
  if (from.size != to.size) mask |= kSize;
  if (from.cropped != to.cropped) mask |= kCropped;
  if (from.crop_top != to.crop_top) mask |= kCropTop;
  if (from.crop_bottom != to.crop_bottom) mask |= kCropBottom;
  if (from.crop_left != to.crop_left) mask |= kCropLeft;
  if (from.crop_right != to.crop_right) mask |= kCropRight;
  return mask;
}

std::optional<BoxCommand> box_command_for(BoxKey key, const std::optional<WireBox>& from, const WireBox& to) {
  // Comparing an unknown box with a default WireBox instead would leave out the fields whose
  // wanted value is zero or false.
  const std::uint16_t mask = from ? changed_fields_mask(*from, to) : box_mask::kAll;
  if (mask == 0) return std::nullopt;
  return BoxCommand{mask, key.first, key.second, to};
}

std::vector<Bytes> split_at_commands(ByteView payload, std::size_t limit) {
  std::vector<Bytes> pieces;
  Bytes piece;
  std::size_t at = 0;
  while (at + kCommandHeaderSize <= payload.size()) {
    const std::size_t length = read_u16(payload, at);
    // A length below the header size could stall the walk, and one past the end would copy beyond
    // the payload; the rest is then dropped.
    if (length < kCommandHeaderSize || at + length > payload.size()) break;
    // With a limit of 1000, three commands of 400 bytes give pieces of 800 and 400. A single
    // command above the limit still goes, alone in its piece.
    if (!piece.empty() && piece.size() + length > limit) pieces.push_back(std::exchange(piece, {}));
    piece.insert(piece.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                 payload.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

FramePayload build_frame_payload(const std::map<BoxKey, WireBox>& wanted,
                                 const std::function<std::optional<WireBox>(BoxKey)>& current,
                                 ProtocolVersion version) {
  FramePayload out;
  for (const auto& [key, to] : wanted) {
    const auto command = box_command_for(key, current(key), to);
    if (!command) continue;
    encode_box_command(out.payload, *command, version);
    out.written[key] = to;
  }
  return out;
}

}  // namespace orvanta::daemon::atem
