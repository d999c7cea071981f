/*
 * Converts between raw datagrams and a header struct with its payload. parse_packet and
 * build_packet share one fixed layout, so a change to an offset in one needs the same change in
 * the other.
 */
#include "switcher/atem/packet.h"

namespace orvanta::daemon::atem {

std::optional<Packet> parse_packet(ByteView datagram) {
  if (datagram.size() < kHeaderSize) return std::nullopt;
  const std::uint16_t word = read_u16(datagram, 0);
  // The first word holds five flag bits above eleven length bits: a bare ack is 0x10 << 11 | 12,
  // or 0x800C.
  const std::size_t length = word & 0x07FF;
  if (length != datagram.size()) return std::nullopt;
  Packet p;
  p.header.flags = static_cast<std::uint8_t>(datagram[0] >> 3);
  p.header.session_id = read_u16(datagram, 2);
  p.header.ack_id = read_u16(datagram, 4);
  p.header.retransmit_from = read_u16(datagram, 6);
  p.header.packet_id = read_u16(datagram, 10);
  p.payload = datagram.subspan(kHeaderSize);
  return p;
}

Bytes build_packet(const PacketHeader& header, ByteView payload) {
  // The zero fill matters for bytes 8 and 9, which no write below touches.
  Bytes out(kHeaderSize + payload.size(), 0);
  const auto length = static_cast<std::uint16_t>(out.size() & 0x07FF);
  write_u16(out, 0, static_cast<std::uint16_t>((header.flags & 0x1F) << 11 | length));
  write_u16(out, 2, header.session_id);
  write_u16(out, 4, header.ack_id);
  write_u16(out, 6, header.retransmit_from);
  write_u16(out, 10, header.packet_id);
  std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
  return out;
}

}  // namespace orvanta::daemon::atem
