#pragma once
// AppLogger: the logger the facade hands every accepted record to. One record is formatted, then
// appended under this process's mutex and the folder's file lock (in that order). A failed write goes
// to standard error every time, and once per series of failures to the user (event and dialog).
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "logging/log.h"
#include "logging/log_files.h"
#include "util/mutex.h"

namespace orvanta::logging {

inline constexpr const char* kLoggingErrorEvent = "logging-error";

struct LogFiles {
  LogFolder folder;
};

class AppLogger {
 public:
  using ErrorLine = std::function<void(const std::string&)>;

  // `error_line` receives the lines meant for standard error (tests watch them there).
  AppLogger(host::AppHandle app, std::filesystem::path logs_dir, ErrorLine error_line = {});

  // The log operation: drops what is not accepted, otherwise writes one record before returning.
  void write(Level level, std::string_view source, std::string_view message);

  bool failure_reported() const { return failure_reported_.load(); }

  // Lets tests see a poisoned LogFiles lock the way a writer that failed inside would leave it.
  Mutex<LogFiles>& files() { return files_; }

 private:
  Status append(const std::string& line);
  void report_failure(const std::string& error);

  host::AppHandle app_;
  Mutex<LogFiles> files_;
  std::atomic<bool> failure_reported_{false};
  ErrorLine error_line_;
};

}  // namespace orvanta::logging
