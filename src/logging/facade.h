#pragma once
// The process-wide slot the free function log() writes through. A logger is installed at most once
// and stays until the process ends; until then every record is dropped.
#include <atomic>
#include <memory>
#include <string_view>

#include "logging/app_logger.h"
#include "logging/log.h"

namespace orvanta::logging {

inline constexpr const char* kLoggerAlreadyInstalled = "a logger is already installed for this process";

class Facade {
 public:
  // Fails with kLoggerAlreadyInstalled when a logger was installed before; sets the maximum level.
  Status install(std::shared_ptr<AppLogger> logger, Level max_level);
  void log(Level level, std::string_view source, std::string_view message) const;

 private:
  std::shared_ptr<AppLogger> owner_;
  std::atomic<AppLogger*> logger_{nullptr};
  std::atomic<Level> max_level_{Level::Error};
  std::atomic<bool> installing_{false};
};

Facade& process_facade();

}  // namespace orvanta::logging
