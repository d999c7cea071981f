#pragma once
// Commands inside a datagram's payload: u16 length (header included), 2 padding bytes, 4-character
// name, body. Newer firmware fills the padding with junk, so it is never read.
#include <string>
#include <vector>

#include "switcher/atem/wire.h"

namespace orvanta::daemon::atem {

inline constexpr std::size_t kCommandHeaderSize = 8;

struct RawCommand {
  std::string name;  // always 4 characters
  ByteView body;     // points into the payload given to split_commands
};

// Splits a payload into its commands. Splitting stops at a length below the header size or one that
// runs past the payload's end; the commands before it are kept.
std::vector<RawCommand> split_commands(ByteView payload);

// Appends one framed command to out. name must be 4 characters.
void append_command(Bytes& out, const char (&name)[5], ByteView body);

}  // namespace orvanta::daemon::atem
