#pragma once
// One offscreen QApplication per test process, whichever Qt test runs first; as root the web engine
// needs its sandbox off, as in the Shell itself.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "host/qt/scheme_handler.h"

namespace orvanta::testing {

inline void ensure_qt_application() {
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
  static int argc = 1;
  static char name[] = "host_qt_test";
  static char* argv[] = {name, nullptr};
  host::qt::register_app_scheme();
  new QApplication(argc, argv);
}

// Runs the event loop until `done` holds (the loop then ends with -100) or ten seconds pass (-101);
// false when the loop had to be stopped. `exit_code` receives the loop's code.
inline bool run_event_loop_until(const std::function<bool()>& done, int* exit_code = nullptr) {
  QTimer poll;
  poll.setInterval(5);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool timed_out = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) {
      QCoreApplication::exit(-100);
    } else if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      QCoreApplication::exit(-101);
    }
  });
  poll.start();
  const int code = QApplication::exec();
  if (exit_code) *exit_code = code;
  return !timed_out;
}

}  // namespace orvanta::testing
