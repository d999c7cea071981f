/*
 * Reads and writes 16-bit and 32-bit fields at a byte offset, most significant byte first whatever
 * the host's own byte order. The signed and 32-bit forms are built on the unsigned 16-bit ones.
 */
#pragma once
// Big-endian field access for the ATEM wire format. Callers check lengths before reading; these
// helpers only move bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanta::daemon::atem {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Needs at + 1 to be inside b, as span indexing is unchecked. Bytes 12 34 (hex) give 0x1234.
inline std::uint16_t read_u16(ByteView b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline std::int16_t read_s16(ByteView b, std::size_t at) { return static_cast<std::int16_t>(read_u16(b, at)); }

inline std::uint32_t read_u32(ByteView b, std::size_t at) {
  return (static_cast<std::uint32_t>(read_u16(b, at)) << 16) | read_u16(b, at + 2);
}

inline void write_u16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}
inline void write_u32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  write_u16(b, at, static_cast<std::uint16_t>(v >> 16));
  write_u16(b, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}
// Keeps the low 16 bits: -2 goes out as FF FE, and values outside -32768 to 32767 wrap.
inline void write_s16(std::span<std::uint8_t> b, std::size_t at, int v) {
  write_u16(b, at, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
}

}  // namespace orvanta::daemon::atem
