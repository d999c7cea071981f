/*
 * Cuts a payload into its framed commands and appends new ones in the same framing, copying names
 * but leaving split bodies as views, so the payload must outlive them.
 */
#include "switcher/atem/command_frame.h"

namespace orvanta::daemon::atem {

std::vector<RawCommand> split_commands(ByteView payload) {
  std::vector<RawCommand> out;
  std::size_t at = 0;
  while (payload.size() - at >= kCommandHeaderSize) {
    const std::size_t length = read_u16(payload, at);
    // A length of 0 would otherwise loop forever; exactly 8 is a command with an empty body.
    if (length < kCommandHeaderSize || length > payload.size() - at) break;
    RawCommand c;
    c.name.assign(reinterpret_cast<const char*>(payload.data() + at + 4), 4);
    c.body = payload.subspan(at + kCommandHeaderSize, length - kCommandHeaderSize);
    out.push_back(std::move(c));
    at += length;
  }
  return out;
}

void append_command(Bytes& out, const char (&name)[5], ByteView body) {
  const std::size_t start = out.size();
  // The zero fill also sets the padding bytes; body must not point into out, which may move here.
  out.resize(start + kCommandHeaderSize + body.size(), 0);
  write_u16(std::span(out).subspan(start), 0, static_cast<std::uint16_t>(kCommandHeaderSize + body.size()));
  for (std::size_t i = 0; i < 4; ++i) out[start + 4 + i] = static_cast<std::uint8_t>(name[i]);
  std::copy(body.begin(), body.end(), out.begin() + static_cast<std::ptrdiff_t>(start + kCommandHeaderSize));
}

}  // namespace orvanta::daemon::atem
