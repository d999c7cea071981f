#pragma once
#include <filesystem>

#include "common/result.h"

namespace orvanta {

// The running program's own file, links resolved: login items start it, and the service ships beside it.
Result<std::filesystem::path> own_executable();

}  // namespace orvanta
