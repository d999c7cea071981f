/*
 * Translates between the macro pool and transfer structs and their bytes on the wire. Each decoder
 * checks the body's size before reading at fixed offsets, and where the body states text or data
 * lengths, checks those too before slicing. Each encoder fills a zeroed body at the same offsets
 * and hands it to append_command with its four-letter name, so an offset changed on one side has
 * to change on the other. Bodies may be longer than a decoder needs, which lets padding through.
 */
#include "switcher/atem/macro_commands.h"

#include <algorithm>

#include "switcher/atem/command_frame.h"
#include "switcher/atem/commands.h"

namespace orvanta::daemon::atem {
namespace {

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
std::size_t padded_to_4(std::size_t n) { return (n + 3) / 4 * 4; }

// Writes `text` into a field of `size` bytes, keeping the last byte zero.
void put_field(Bytes& body, std::size_t at, std::size_t size, const std::string& text) {
  // A 64-byte field takes 63 bytes of text at most. The closing zero is not written here but left
  // from the zeroed body, so the caller must pass one.
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), n, body.begin() + static_cast<std::ptrdiff_t>(at));
}

// Has no bounds check of its own: the caller sizes the body from the same lengths it cuts the text
// to.
void put_text(Bytes& body, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
}

// Lengths travel as 16 bits. Clamping keeps a text of 65536 bytes from being announced as 0;
// callers cut the text to the returned length so that both agree.
std::uint16_t text_length(const std::string& text) { return static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF)); }

}  // namespace

std::optional<int> decode_macro_pool_size(ByteView body) {
  if (body.empty()) return std::nullopt;
  return body[0];
}

void encode_macro_pool_size(Bytes& out, int slots) {
  // The count has a single byte, so only 0 to 255 slots survive the trip.
  const Bytes body{static_cast<std::uint8_t>(slots), 0, 0, 0};
  append_command(out, "_MAC", body);
}

std::optional<MacroProperties> decode_macro_properties(ByteView body) {
  if (body.size() < 8) return std::nullopt;
  const std::size_t name_length = read_u16(body, 4);
  const std::size_t description_length = read_u16(body, 6);
  // The lengths come from the wire, so they are checked before subspan relies on them. They are
  // held as size_t, so the sum does not wrap at 16 bits.
  if (body.size() < 8 + name_length + description_length) return std::nullopt;
  MacroProperties p;
  p.index = read_u16(body, 0);
  p.used = body[2] != 0;
  p.has_unsupported_ops = body[3] != 0;
  p.name = name_field(body.subspan(8, name_length));
  p.description = name_field(body.subspan(8 + name_length, description_length));
  return p;
}

void encode_macro_properties(Bytes& out, const MacroProperties& p) {
  const std::uint16_t name_length = text_length(p.name);
  const std::uint16_t description_length = text_length(p.description);
  // The description follows the name directly and only the end is padded. A name of 5 bytes and a
  // description of 2 need 15, so the body is 16; the length fields still say 5 and 2.
  Bytes body(padded_to_4(8u + name_length + description_length), 0);
  write_u16(body, 0, static_cast<std::uint16_t>(p.index));
  body[2] = p.used ? 1 : 0;
  body[3] = p.has_unsupported_ops ? 1 : 0;
  write_u16(body, 4, name_length);
  write_u16(body, 6, description_length);
  put_text(body, 8, p.name.substr(0, name_length));
  put_text(body, 8u + name_length, p.description.substr(0, description_length));
  append_command(out, "MPrp", body);
}

std::optional<MacroPropertiesChange> decode_macro_properties_change(ByteView body) {
  if (body.size() < 8) return std::nullopt;
  const std::size_t name_length = read_u16(body, 4);
  const std::size_t description_length = read_u16(body, 6);
  if (body.size() < 8 + name_length + description_length) return std::nullopt;
  MacroPropertiesChange c;
  // The flags share byte 0, and the index sits at offset 2, not at 0 as in MPrp. Both texts are
  // decoded whether or not their flag is set, so a user of the result has to look at the flags
  // first.
  c.set_name = (body[0] & 0x01) != 0;
  c.set_description = (body[0] & 0x02) != 0;
  c.index = read_u16(body, 2);
  c.name = name_field(body.subspan(8, name_length));
  c.description = name_field(body.subspan(8 + name_length, description_length));
  return c;
}

void encode_macro_properties_change(Bytes& out, const MacroPropertiesChange& c) {
  const std::uint16_t name_length = text_length(c.name);
  const std::uint16_t description_length = text_length(c.description);
  Bytes body(padded_to_4(8u + name_length + description_length), 0);
  body[0] = static_cast<std::uint8_t>((c.set_name ? 0x01 : 0) | (c.set_description ? 0x02 : 0));
  write_u16(body, 2, static_cast<std::uint16_t>(c.index));
  write_u16(body, 4, name_length);
  write_u16(body, 6, description_length);
  put_text(body, 8, c.name.substr(0, name_length));
  put_text(body, 8u + name_length, c.description.substr(0, description_length));
  append_command(out, "CMPr", body);
}

std::optional<MacroAction> decode_macro_action(ByteView body) {
  // The range check comes before the cast, so the result holds one of the declared actions. It
  // relies on Delete staying the highest enumerator and on the values having no gaps.
  if (body.size() < 3 || body[2] > static_cast<std::uint8_t>(MacroActionKind::Delete)) return std::nullopt;
  return MacroAction{read_u16(body, 0), static_cast<MacroActionKind>(body[2])};
}

void encode_macro_action(Bytes& out, const MacroAction& a) {
  Bytes body(4, 0);
  write_u16(body, 0, static_cast<std::uint16_t>(a.index));
  body[2] = static_cast<std::uint8_t>(a.action);
  append_command(out, "MAct", body);
}

std::optional<TransferSetup> decode_transfer_setup(ByteView body) {
  // The last field read is byte 12, hence 13; the encoder sends 16, with three zeros at the end.
  if (body.size() < 13) return std::nullopt;
  return TransferSetup{read_u16(body, 0), read_u16(body, 2), read_u32(body, 4), read_u32(body, 8), body[12]};
}

void encode_transfer_setup(Bytes& out, const TransferSetup& s) {
  Bytes body(16, 0);
  write_u16(body, 0, s.transfer_id);
  write_u16(body, 2, s.store);
  write_u32(body, 4, s.slot);
  write_u32(body, 8, s.size);
  body[12] = s.file_type;
  append_command(out, "FTSD", body);
}

std::optional<TransferChunkBudget> decode_transfer_chunk_budget(ByteView body) {
  // Bytes 2 and 3 are skipped here and left zero by the encoder, which puts the chunk size at
  // offset 4.
  if (body.size() < 10) return std::nullopt;
  return TransferChunkBudget{read_u16(body, 0), read_u32(body, 4), read_u16(body, 8)};
}

void encode_transfer_chunk_budget(Bytes& out, const TransferChunkBudget& b) {
  Bytes body(12, 0);
  write_u16(body, 0, b.transfer_id);
  write_u32(body, 4, b.chunk_size);
  write_u16(body, 8, b.chunk_count);
  append_command(out, "FTCD", body);
}

std::optional<TransferFileDescription> decode_transfer_file_description(ByteView body) {
  // Needs 2 + 64 + 128 = 194 bytes. The hash behind them is neither read nor required, while the
  // encoder writes it and two more zeros, 212 bytes in all.
  if (body.size() < 2 + kFileNameField + kFileDescriptionField) return std::nullopt;
  return TransferFileDescription{read_u16(body, 0), name_field(body.subspan(2, kFileNameField)),
                                 name_field(body.subspan(2 + kFileNameField, kFileDescriptionField))};
}

void encode_transfer_file_description(Bytes& out, const TransferFileDescription& d) {
  // The 16 bytes after the description are the file's hash: zeros for a macro.
  Bytes body(2 + kFileNameField + kFileDescriptionField + 16 + 2, 0);
  write_u16(body, 0, d.transfer_id);
  put_field(body, 2, kFileNameField, d.name);
  put_field(body, 2 + kFileNameField, kFileDescriptionField, d.description);
  append_command(out, "FTFD", body);
}

std::optional<TransferData> decode_transfer_data(ByteView body) {
  if (body.size() < 4) return std::nullopt;
  const std::size_t n = read_u16(body, 2);
  // The stated count decides how much is data: bytes beyond it are left out, and a count larger
  // than the body gives none.
  if (body.size() < 4 + n) return std::nullopt;
  const ByteView data = body.subspan(4, n);
  return TransferData{read_u16(body, 0), Bytes(data.begin(), data.end())};
}

void encode_transfer_data(Bytes& out, std::uint16_t transfer_id, ByteView data) {
  // The body is not padded, so its size is exactly 4 plus the data. The count field has 16 bits,
  // so `data` must stay below 65536 bytes.
  Bytes body(4 + data.size(), 0);
  write_u16(body, 0, transfer_id);
  write_u16(body, 2, static_cast<std::uint16_t>(data.size()));
  std::copy(data.begin(), data.end(), body.begin() + 4);
  append_command(out, "FTDa", body);
}

std::optional<TransferEnd> decode_transfer_end(ByteView body) {
  if (body.size() < 2) return std::nullopt;
  // The code is optional on the wire: a body of only the transfer id decodes with code 0.
  return TransferEnd{read_u16(body, 0), body.size() > 2 ? body[2] : std::uint8_t{0}};
}

namespace {

// Taking the name as an array of 5 makes the compiler insist on four letters and their terminator.
void encode_end(Bytes& out, const char (&name)[5], std::uint16_t transfer_id, std::uint8_t code) {
  Bytes body(4, 0);
  write_u16(body, 0, transfer_id);
  body[2] = code;
  append_command(out, name, body);
}

}  // namespace

void encode_transfer_done(Bytes& out, std::uint16_t transfer_id) { encode_end(out, "FTDC", transfer_id, 0); }
void encode_transfer_error(Bytes& out, std::uint16_t transfer_id, std::uint8_t code) { encode_end(out, "FTDE", transfer_id, code); }
void encode_transfer_abort(Bytes& out, std::uint16_t transfer_id) { encode_end(out, "FTAD", transfer_id, 0); }

}  // namespace orvanta::daemon::atem
