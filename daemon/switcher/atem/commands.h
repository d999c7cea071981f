#pragma once
// Bodies of the ATEM commands the service needs, decoded and encoded. Decoders take the body after
// the 8-byte command header and give none when it is too short; reserved bytes are never read,
// since firmware fills them with junk.
#include <cstdint>
#include <optional>
#include <string>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem {

using ProtocolVersion = std::uint32_t;  // major << 16 | minor, as _ver sends it
namespace protocol {
inline constexpr ProtocolVersion k2_22 = 0x00020016;
inline constexpr ProtocolVersion k2_27 = 0x0002001B;
inline constexpr ProtocolVersion k2_28 = 0x0002001C;  // SuperSource ids enter the box commands
inline constexpr ProtocolVersion k2_29 = 0x0002001D;
inline constexpr ProtocolVersion k2_30 = 0x0002001E;  // _top gains a byte before the SuperSource count
}  // namespace protocol

struct ProductInfo {
  std::string name;
  int model = 0;
  bool operator==(const ProductInfo&) const = default;
};

struct Topology {
  int mix_effects = 0;
  int sources = 0;
  int media_players = 0;
  int super_sources = 0;
  bool operator==(const Topology&) const = default;
};

struct SuperSourceConfig {
  int super_source = 0;  // always 0 before 2.28, which has one SuperSource only
  int box_count = 0;
  bool operator==(const SuperSourceConfig&) const = default;
};

// A box exactly as the wire carries it: the cropped flag is separate from the crop values, and a
// switcher may hold crop values while the flag is off.
struct WireBox {
  bool enabled = false;
  int source = 0;
  int x = 0;
  int y = 0;
  int size = 0;
  bool cropped = false;
  int crop_top = 0;
  int crop_bottom = 0;
  int crop_left = 0;
  int crop_right = 0;
  bool operator==(const WireBox&) const = default;
};

// SSBP: a box's state, switcher to client.
struct BoxStateMessage {
  int super_source = 0;
  int box = 0;
  WireBox fields;
  bool operator==(const BoxStateMessage&) const = default;
};

// CSBP: set some fields of a box, client to switcher. Only fields whose mask bit is set take effect.
namespace box_mask {
inline constexpr std::uint16_t kEnabled = 1 << 0;
inline constexpr std::uint16_t kSource = 1 << 1;
inline constexpr std::uint16_t kX = 1 << 2;
inline constexpr std::uint16_t kY = 1 << 3;
inline constexpr std::uint16_t kSize = 1 << 4;
inline constexpr std::uint16_t kCropped = 1 << 5;
inline constexpr std::uint16_t kCropTop = 1 << 6;
inline constexpr std::uint16_t kCropBottom = 1 << 7;
inline constexpr std::uint16_t kCropLeft = 1 << 8;
inline constexpr std::uint16_t kCropRight = 1 << 9;
inline constexpr std::uint16_t kAll = 0x03FF;
}  // namespace box_mask

struct BoxCommand {
  std::uint16_t mask = 0;
  int super_source = 0;
  int box = 0;
  WireBox fields;
  bool operator==(const BoxCommand&) const = default;
};

struct InputProperties {
  int id = 0;
  std::string long_name;
  std::string short_name;
  int internal_port_type = 0;
  int availability = 0;  // bit 3: may be a SuperSource box source
  bool operator==(const InputProperties&) const = default;
};

// "2.30" for 0x0002001E.
std::string protocol_version_text(ProtocolVersion version);

std::optional<ProtocolVersion> decode_version(ByteView body);
std::optional<ProductInfo> decode_product(ByteView body);
std::optional<Topology> decode_topology(ByteView body, ProtocolVersion version);
std::optional<SuperSourceConfig> decode_super_source_config(ByteView body, ProtocolVersion version);
std::optional<BoxStateMessage> decode_box_state(ByteView body, ProtocolVersion version);
std::optional<BoxCommand> decode_box_command(ByteView body, ProtocolVersion version);
std::optional<InputProperties> decode_input_properties(ByteView body);

// Each encoder appends one whole command (header included) to out.
void encode_box_command(Bytes& out, const BoxCommand& command, ProtocolVersion version);
void encode_box_state(Bytes& out, const BoxStateMessage& message, ProtocolVersion version);
void encode_version(Bytes& out, ProtocolVersion version);

// Text from a fixed-size name field: cut at the first NUL, invalid UTF-8 and control characters
// replaced by '?', so that names always serialise as JSON.
std::string name_field(ByteView field);

}  // namespace orvanta::daemon::atem
