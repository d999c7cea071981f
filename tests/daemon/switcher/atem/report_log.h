#pragma once
// Collects the sentences a switcher reports, from whichever thread reports them.
#include <mutex>
#include <string>

#include "model/reporter.h"

namespace orvanta::daemon::atem::testing {

class ReportLog {
 public:
  Reporter sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      text_ += line + "\n";
    };
  }
  std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace orvanta::daemon::atem::testing
