#pragma once
// The Shell's process-wide logging facade. Any thread may call log(); records go to the rotating
// JSON-lines files in the logs folder once initialize() has installed the logger, and are dropped
// before that (or when it failed: start-up stops then anyway).
#include <filesystem>
#include <string_view>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::logging {

// The facade knows every level; only Error, Warn and Info pass its maximum level and reach the files.
enum class Level { Error,
                   Warn,
                   Info,
                   Debug,
                   Trace };

// `source` is one of "daemon", "host" or "atem"; records with any other source are dropped.
void log(Level level, std::string_view source, std::string_view message);

// Prepares `logs_dir` (created, owner-only, oversized files removed) and installs the logger that
// reports write failures through `app`. Called once at start-up, before anything is logged.
Status initialize(const host::AppHandle& app, const std::filesystem::path& logs_dir);

}  // namespace orvanta::logging
