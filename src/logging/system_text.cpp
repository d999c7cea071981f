/*
 * Looks up errno values in the generic error category and sends each line to standard error with a
 * single write call.
 */
#include "logging/system_text.h"

#include <cstdio>
#include <system_error>

namespace orvanta::logging {

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

void write_stderr_line(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orvanta::logging
