#pragma once
// The 12-byte header that starts every ATEM datagram, and the 15-bit packet id arithmetic.
#include <cstdint>
#include <optional>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem {

namespace flags {
inline constexpr std::uint8_t kReliable = 0x01;
inline constexpr std::uint8_t kHello = 0x02;
inline constexpr std::uint8_t kRetransmit = 0x04;
inline constexpr std::uint8_t kRetransmitRequest = 0x08;
inline constexpr std::uint8_t kAckReply = 0x10;
}  // namespace flags

inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kMaxDatagram = 1420;      // largest the switcher sends
inline constexpr std::size_t kMaxSendDatagram = 1416;  // largest we send, header included
inline constexpr std::uint16_t kPacketIdModulo = 0x8000;

struct PacketHeader {
  std::uint8_t flags = 0;
  std::uint16_t session_id = 0;
  std::uint16_t ack_id = 0;           // valid with kAckReply
  std::uint16_t retransmit_from = 0;  // valid with kRetransmitRequest
  std::uint16_t packet_id = 0;        // valid with kReliable

  bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
  bool operator==(const PacketHeader&) const = default;
};

struct Packet {
  PacketHeader header;
  ByteView payload;  // points into the datagram given to parse_packet
};

// A datagram whose length field disagrees with its size, or that is shorter than a header, is none.
std::optional<Packet> parse_packet(ByteView datagram);

// Header plus payload; the length field is filled in. The payload must fit kMaxSendDatagram.
Bytes build_packet(const PacketHeader& header, ByteView payload = {});

inline std::uint16_t next_packet_id(std::uint16_t id) {
  return static_cast<std::uint16_t>((id + 1) % kPacketIdModulo);
}
// Wrap-aware "a comes before b": b lies in the half-window after a.
inline bool packet_id_before(std::uint16_t a, std::uint16_t b) {
  const int diff = (static_cast<int>(b) - static_cast<int>(a) + kPacketIdModulo) % kPacketIdModulo;
  return diff != 0 && diff < kPacketIdModulo / 2;
}

}  // namespace orvanta::daemon::atem
