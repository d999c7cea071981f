#pragma once
// How a raw output line of the service becomes a log message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::service {

// UTF-8 with every invalid sequence replaced by U+FFFD, trailing white space (CR, LF, ...) removed;
// leading white space stays.
std::string decode_output_line(std::string_view raw);

// "Orvanta's background service stopped (exit code Some(1))." / "(exit code None)." for a signal.
std::string termination_message(std::optional<int> exit_code);

}  // namespace orvanta::service
