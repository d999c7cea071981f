/*
 * Turns one log call into one line on disk and deals with a failed write. write() filters and
 * formats the record, append() stores it while holding the mutex, and report_failure() runs once
 * that mutex is released. The flag failure_reported_ ties them together across threads.
 */
#include "logging/app_logger.h"

#include <exception>
#include <utility>

#include "logging/log_files.h"
#include "logging/record.h"
#include "logging/system_text.h"

namespace orvanta::logging {

AppLogger::AppLogger(host::AppHandle app, std::filesystem::path logs_dir, ErrorLine error_line)
    : app_(std::move(app)), files_(LogFiles{LogFolder(std::move(logs_dir))}), error_line_(std::move(error_line)) {
  if (!error_line_) error_line_ = write_stderr_line;
}

void AppLogger::write(Level level, std::string_view source, std::string_view message) {
  if (!is_accepted(level, source)) return;
  const std::string line = format_record(level, source, message, wall_clock_ms());
  if (auto written = append(line); !written) {
    report_failure(written.error());
    return;
  }
  // A success ends the series: fail, fail, success, fail shows the dialog for the first and the
  // last failure.
  failure_reported_.store(false);
}

Status AppLogger::append(const std::string& line) {
  auto files = files_.lock();
  if (!files) return fail(files.error());
  try {
    return append_line((*files)->folder, line);
  } catch (const std::exception& e) {
    // Kept inside the guard's scope so a failed write never poisons the lock for later records.
    return fail(e.what());
  }
}

void AppLogger::report_failure(const std::string& error) {
  const std::string text = "Could not write Orvanta logs: " + error;
  error_line_(text);
  // Test and set are one step, so of two threads failing together only one goes on to the dialog.
  if (failure_reported_.exchange(true)) return;
  if (auto emitted = app_.emit(kLoggingErrorEvent, text); !emitted)
    error_line_("Could not report logging failure: " + emitted.error());
  app_.host().dialogs().message("Orvanta", text, host::MessageLevel::Error);
}

}  // namespace orvanta::logging
