#pragma once
// One offscreen QApplication per test process, whichever Qt test runs first; as root the web engine
// needs its sandbox off, as in the Shell itself.
#include <unistd.h>

#include <QApplication>
#include <cstdlib>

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

}  // namespace orvanta::testing
