#pragma once
// Small helpers for the logger's own outlets: the system's error texts and lines on standard error.
#include <string>

namespace orvanta::logging {

// The operating system's description of `error` (an errno value).
std::string errno_text(int error);

// Writes `text` and a line feed to standard error in one piece, so concurrent lines never mix.
void write_stderr_line(const std::string& text);

}  // namespace orvanta::logging
