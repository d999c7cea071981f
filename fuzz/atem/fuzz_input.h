#pragma once
// The fuzz input format, shared by the target and the seed writer: datagrams one after another,
// each preceded by its length as a big-endian u16.
#include <cstdint>
#include <vector>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem::fuzz {

inline std::vector<ByteView> split_datagrams(ByteView data) {
  std::vector<ByteView> out;
  std::size_t at = 0;
  while (data.size() - at >= 2) {
    const std::size_t n = read_u16(data, at);
    at += 2;
    if (n > data.size() - at) break;
    out.push_back(data.subspan(at, n));
    at += n;
  }
  return out;
}

inline void append_datagram(Bytes& out, ByteView datagram) {
  out.push_back(static_cast<std::uint8_t>(datagram.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(datagram.size() & 0xFF));
  out.insert(out.end(), datagram.begin(), datagram.end());
}

// Every input plays under this switcher session, after a handshake the target performs itself.
inline constexpr std::uint16_t kSession = 0x8001;

}  // namespace orvanta::daemon::atem::fuzz
