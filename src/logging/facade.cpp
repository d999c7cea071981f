/*
 * Forwards records to the one installed logger. initialize() prepares the folder, builds the
 * logger and installs it; from then on log() loads the published pointer and passes on what the
 * maximum level lets through.
 */
#include "logging/facade.h"

#include "logging/log_files.h"

namespace orvanta::logging {

Status Facade::install(std::shared_ptr<AppLogger> logger, Level max_level) {
  // The flag is never reset, so only the first caller gets past this line and writes owner_.
  if (installing_.exchange(true)) return fail(kLoggerAlreadyInstalled);
  owner_ = std::move(logger);
  max_level_.store(max_level);
  // Stored last with release order: a thread that loads this pointer also sees the finished logger
  // and its level.
  logger_.store(owner_.get(), std::memory_order_release);
  return success();
}

void Facade::log(Level level, std::string_view source, std::string_view message) const {
  // Larger values are more verbose: with Info (2) as maximum, Debug (3) is dropped.
  if (static_cast<int>(level) > static_cast<int>(max_level_.load())) return;
  if (AppLogger* logger = logger_.load(std::memory_order_acquire)) logger->write(level, source, message);
}

Facade& process_facade() {
  // Never destroyed: threads may still log while the process runs its exit handlers.
  static Facade* facade = new Facade;
  return *facade;
}

void log(Level level, std::string_view source, std::string_view message) {
  process_facade().log(level, source, message);
}

Status initialize(const host::AppHandle& app, const std::filesystem::path& logs_dir) {
  if (auto prepared = prepare_logs_folder(logs_dir); !prepared) return prepared;
  auto logger = std::make_shared<AppLogger>(app, logs_dir);
  if (auto installed = process_facade().install(std::move(logger), Level::Info); !installed)
    return fail("Could not initialize logging: " + installed.error());
  return success();
}

}  // namespace orvanta::logging
