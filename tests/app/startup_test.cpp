// Start-up failures before the service launch: each ends with its own text, and nothing after the
// failing step has happened (no shared state it would have registered, no service process).
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/app_data_dir.h"
#include "documents/state.h"
#include "fake_host.h"
#include "service/daemon_state.h"
#include "temp_dir.h"
#include "util/paths.h"

namespace orvanta::app {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string name;
  std::function<std::map<std::string, std::string>(const testing::TempDir&)> env;
  std::function<void(testing::FakeHost&)> prepare;
  std::string error;
  bool service_record_registered;  // steps 1 to 6 had run
};

TEST(StartUp, EachEarlyFailureEndsWithItsTextBeforeAnyLaterStep) {
  const Case cases[] = {
      {"no home directory", [](const testing::TempDir&) { return std::map<std::string, std::string>{}; },
       [](testing::FakeHost&) {}, "No home directory: HOME is not set", false},
      {"data root is a file",
       [](const testing::TempDir& dir) {
         std::ofstream(dir / "file") << "x";
         return std::map<std::string, std::string>{{"HOME", dir.path().string()},
                                                   {"XDG_DATA_HOME", (dir / "file").string()}};
       },
       [](testing::FakeHost&) {}, "Not a directory", false},
      {"preferences are not JSON",
       [](const testing::TempDir& dir) {
         fs::create_directories(dir / "data" / kBundleId);
         std::ofstream(dir / "data" / kBundleId / "preferences.json") << "{ menuBarIcon";
         return std::map<std::string, std::string>{{"HOME", dir.path().string()},
                                                   {"XDG_DATA_HOME", (dir / "data").string()}};
       },
       [](testing::FakeHost&) {}, "Could not read preferences: ", true},
      {"no main window",
       [](const testing::TempDir& dir) {
         return std::map<std::string, std::string>{{"HOME", dir.path().string()},
                                                   {"XDG_DATA_HOME", (dir / "data").string()}};
       },
       [](testing::FakeHost& host) { host.remove_main_window(); }, "Main window is not available", true},
  };
  // Logging is installed once per process, so every case runs start-up in a child process of its own
  // and reports what it found as one line.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir("orvanta-startup");
    const auto env = c.env(dir);
    const bool later_steps_expected = c.name == "no main window";
    const std::string expected = std::string("error-matches=yes;service-record=") +
                                 (c.service_record_registered ? "yes" : "no") +
                                 ";launched=no;later-state=" + (later_steps_expected ? "yes" : "no");
    EXPECT_EXIT(
        {
          auto host = std::make_shared<testing::FakeHost>();
          c.prepare(*host);
          AppHandle app(host);
          auto started = run_startup(app, env);
          std::string line = "error-matches=";
          line += !started.ok() && started.error().rfind(c.error, 0) == 0 ? "yes" : "no:" + (started.ok() ? std::string("ok") : started.error());
          auto state = app.state<service::DaemonState>();
          line += std::string(";service-record=") + (state ? "yes" : "no");
          bool launched = false;
          if (state) {
            auto child = state->child.lock();
            launched = !child.ok() || **child != nullptr;
          }
          line += std::string(";launched=") + (launched ? "yes" : "no");
          // Steps 7 to 11 ran: preferences and the recent list registered, and the logs folder made.
          const bool later = app.state<documents::PreferencesState>() && app.state<documents::RecentFilesState>() &&
                             fs::is_directory(dir / "data" / kBundleId / "logs");
          line += std::string(";later-state=") + (later ? "yes" : "no");
          std::fprintf(stderr, "%s\n", line.c_str());
          std::fflush(stderr);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), expected);
  }
}

}  // namespace
}  // namespace orvanta::app
