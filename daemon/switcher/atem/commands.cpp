/*
 * Translates single command bodies between bytes and structs, for the protocol version the caller
 * passes in. Box messages share one reader and one writer, steered by a BoxLayout that says where
 * the fields sit in that version. Decoders check the length first and give nullopt for a body that
 * is too short, while extra bytes at the end are ignored. Encoders start from a zeroed body and
 * append it to the output as a framed command.
 */
#include "switcher/atem/commands.h"

#include "switcher/atem/command_frame.h"

namespace orvanta::daemon::atem {
namespace {

// Where a box's fields sit in SSBP and CSBP bodies. Both commands shift the same way at 2.28, when a
// SuperSource id byte was added before the box id.
struct BoxLayout {
  int super_source = -1;  // absent before 2.28
  std::size_t box = 0;
  std::size_t enabled = 0;
  std::size_t source = 0;  // x, y, size follow at +2, +4, +6; cropped at +8; crops at +10..+17
  std::size_t body_size = 0;
};

BoxLayout box_state_layout(ProtocolVersion v) {
  // Source at 4 puts the last crop in bytes 20-21, so 2 of the 24 bytes are unused; in the older
  // layout the crops end exactly at 20.
  if (v >= protocol::k2_28) return {0, 1, 2, 4, 24};
  return {-1, 0, 1, 2, 20};
}

BoxLayout box_command_layout(ProtocolVersion v) {
  // The mask takes bytes 0-1 in both versions.
  if (v >= protocol::k2_28) return {2, 3, 4, 6, 24};
  // Source at 4 puts the crops in bytes 14-21; in the newer layout they move to 16-23 and fill the
  // body.
  return {-1, 2, 3, 4, 24};
}

// Does no length check of its own: the caller must have compared b with the layout's body_size.
WireBox read_box_fields(ByteView b, const BoxLayout& l) {
  WireBox f;
  // A flag is on only at 1: other values are junk, read as off (as the reference client reads them).
  f.enabled = b[l.enabled] == 1;
  f.source = read_u16(b, l.source);
  f.x = read_s16(b, l.source + 2);
  f.y = read_s16(b, l.source + 4);
  f.size = read_u16(b, l.source + 6);
  f.cropped = b[l.source + 8] == 1;
  f.crop_top = read_u16(b, l.source + 10);
  f.crop_bottom = read_u16(b, l.source + 12);
  f.crop_left = read_u16(b, l.source + 14);
  f.crop_right = read_u16(b, l.source + 16);
  return f;
}

void write_box_fields(std::span<std::uint8_t> b, const BoxLayout& l, const WireBox& f) {
  b[l.enabled] = f.enabled ? 1 : 0;
  // Wider fields are cut to their low 16 bits, so values must already be in the wire's range.
  write_u16(b, l.source, static_cast<std::uint16_t>(f.source));
  write_s16(b, l.source + 2, f.x);
  write_s16(b, l.source + 4, f.y);
  write_u16(b, l.source + 6, static_cast<std::uint16_t>(f.size));
  b[l.source + 8] = f.cropped ? 1 : 0;
  write_u16(b, l.source + 10, static_cast<std::uint16_t>(f.crop_top));
  write_u16(b, l.source + 12, static_cast<std::uint16_t>(f.crop_bottom));
  write_u16(b, l.source + 14, static_cast<std::uint16_t>(f.crop_left));
  write_u16(b, l.source + 16, static_cast<std::uint16_t>(f.crop_right));
}

// Length of the UTF-8 sequence starting at s[i] when it is valid, else 0.
std::size_t utf8_sequence_length(ByteView s, std::size_t i) {
  const std::uint8_t c = s[i];
  std::size_t n = 0;
  std::uint32_t min = 0;
  std::uint32_t cp = 0;
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts at 0x03 and becomes 0xE9, a valid length
    // of 2.
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // Turns down overlong forms (E0 80 80 gives 0, below 0x800), surrogates and values past the end
  // of Unicode.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

// Reads up to the first zero byte, or the whole field if it has none. Control bytes and broken
// UTF-8 become one '?' per byte, so a character cut off by the field's end does too: 41 C3 00
// gives "A?".
std::string name_field(ByteView field) {
  std::size_t end = 0;
  while (end < field.size() && field[end] != 0) ++end;
  const ByteView s = field.first(end);
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] >= 0x20 && s[i] < 0x7F) {
      out.push_back(static_cast<char>(s[i]));
      ++i;
    } else if (const std::size_t n = utf8_sequence_length(s, i); n > 0) {
      out.append(reinterpret_cast<const char*>(s.data() + i), n);
      i += n;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// The major number is in the high half and the minor in the low half: 0x0002001C gives "2.28".
std::string protocol_version_text(ProtocolVersion version) {
  return std::to_string(version >> 16) + "." + std::to_string(version & 0xFFFF);
}

std::optional<ProtocolVersion> decode_version(ByteView body) {
  if (body.size() < 4) return std::nullopt;
  return static_cast<ProtocolVersion>(read_u16(body, 0)) << 16 | read_u16(body, 2);
}

std::optional<ProductInfo> decode_product(ByteView body) {
  // 40 bytes of name and the one byte after it.
  if (body.size() < 41) return std::nullopt;
  return ProductInfo{name_field(body.first(40)), body[40]};
}

std::optional<Topology> decode_topology(ByteView body, ProtocolVersion version) {
  // The SuperSource count sits one byte later from 2.30 on. It is the last byte read, so checking
  // for it covers the others.
  const std::size_t super_source_at = version >= protocol::k2_30 ? 11 : 10;
  if (body.size() <= super_source_at) return std::nullopt;
  return Topology{body[0], body[1], body[5], body[super_source_at]};
}

std::optional<SuperSourceConfig> decode_super_source_config(ByteView body, ProtocolVersion version) {
  // From 2.28 the body names its engine in byte 0 and byte 1 is skipped; before that there is only
  // engine 0.
  if (version >= protocol::k2_28) {
    if (body.size() < 3) return std::nullopt;
    return SuperSourceConfig{body[0], body[2]};
  }
  if (body.empty()) return std::nullopt;
  return SuperSourceConfig{0, body[0]};
}

std::optional<BoxStateMessage> decode_box_state(ByteView body, ProtocolVersion version) {
  const BoxLayout l = box_state_layout(version);
  if (body.size() < l.body_size) return std::nullopt;
  BoxStateMessage m;
  // Without an id byte the message can only mean engine 0.
  m.super_source = l.super_source < 0 ? 0 : body[static_cast<std::size_t>(l.super_source)];
  m.box = body[l.box];
  m.fields = read_box_fields(body, l);
  return m;
}

// Reads all the fields whatever the mask says, so callers must look at the mask to know which ones
// count.
std::optional<BoxCommand> decode_box_command(ByteView body, ProtocolVersion version) {
  const BoxLayout l = box_command_layout(version);
  if (body.size() < l.body_size) return std::nullopt;
  BoxCommand c;
  c.mask = read_u16(body, 0);
  c.super_source = l.super_source < 0 ? 0 : body[static_cast<std::size_t>(l.super_source)];
  c.box = body[l.box];
  c.fields = read_box_fields(body, l);
  return c;
}

std::optional<InputProperties> decode_input_properties(ByteView body) {
  if (body.size() < 36) return std::nullopt;
  InputProperties p;
  p.id = read_u16(body, 0);
  p.long_name = name_field(body.subspan(2, 20));
  p.short_name = name_field(body.subspan(22, 4));
  p.internal_port_type = body[32];
  p.availability = body[34];
  return p;
}

void encode_box_command(Bytes& out, const BoxCommand& command, ProtocolVersion version) {
  const BoxLayout l = box_command_layout(version);
  Bytes body(l.body_size, 0);
  write_u16(body, 0, command.mask);
  // Before 2.28 the body has no place for the engine, so command.super_source is not sent.
  if (l.super_source >= 0) body[static_cast<std::size_t>(l.super_source)] = static_cast<std::uint8_t>(command.super_source);
  body[l.box] = static_cast<std::uint8_t>(command.box);
  write_box_fields(body, l, command.fields);
  append_command(out, "CSBP", body);
}

void encode_box_state(Bytes& out, const BoxStateMessage& message, ProtocolVersion version) {
  const BoxLayout l = box_state_layout(version);
  Bytes body(l.body_size, 0);
  if (l.super_source >= 0) body[static_cast<std::size_t>(l.super_source)] = static_cast<std::uint8_t>(message.super_source);
  body[l.box] = static_cast<std::uint8_t>(message.box);
  write_box_fields(body, l, message.fields);
  append_command(out, "SSBP", body);
}

// The reverse of decode_version: 2.30 goes out as the two numbers 2 and 30.
void encode_version(Bytes& out, ProtocolVersion version) {
  Bytes body(4, 0);
  write_u16(body, 0, static_cast<std::uint16_t>(version >> 16));
  write_u16(body, 2, static_cast<std::uint16_t>(version & 0xFFFF));
  append_command(out, "_ver", body);
}

}  // namespace orvanta::daemon::atem
