#pragma once
#include <cstring>
#include <string>

namespace orvanta {

// The operating system's text for an error number, as the user reads it.
inline std::string os_error(int code) { return std::strerror(code); }

}  // namespace orvanta
