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

// Shown to the user as it is: says how the process ended in words ("stopped (exit code 1).",
// "was stopped by signal 9."), never as an absent value.
std::string termination_message(std::optional<int> exit_code, std::optional<int> signal = std::nullopt);

}  // namespace orvanta::service
