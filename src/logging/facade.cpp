#include "logging/log.h"

namespace orvanta::logging {

void log(Level, std::string_view, std::string_view) {}

Status initialize(const host::AppHandle&, const std::filesystem::path&) { return success(); }

}  // namespace orvanta::logging
