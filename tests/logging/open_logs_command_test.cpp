// The Editor's `open_logs_folder` command, through the dispatcher as the page calls it.
#include <gtest/gtest.h>

#include <future>

#include "app/commands.h"
#include "fake_host.h"
#include "service/daemon_state.h"
#include "temp_dir.h"

namespace orvanta::logging {
namespace {

namespace fs = std::filesystem;

// Turns the callback-style dispatch into a plain return value. The callback refers to the local
// promise, and get() blocks until the reply arrives, which keeps that promise alive long enough. A
// command that never replied would hang the test here.
app::CommandResult invoke(const host::AppHandle& app) {
  app::Dispatcher dispatcher;
  app::register_logging_commands(dispatcher);
  std::promise<app::CommandResult> reply;
  auto answer = reply.get_future();
  dispatcher.dispatch(app, "open_logs_folder", nullptr, [&](app::CommandResult r) { reply.set_value(std::move(r)); });
  return answer.get();
}

TEST(OpenLogsFolderCommand, OpensTheLogsFolderOfTheDataDirectory) {
  testing::TempDir dir;
  auto host = std::make_shared<testing::FakeHost>();
  host::AppHandle app(host);
  const fs::path data_dir = dir / "data";
  // The command receives no arguments and finds the data directory through this managed state, so
  // it must be registered before the first invoke.
  app.manage(std::make_shared<service::DaemonState>(data_dir, nullptr));

  auto opened = invoke(app);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(opened->is_null());
  EXPECT_EQ(host->opener_.opened(), std::vector<std::string>{(data_dir / "logs").string()});

  // Both calls share one host, so setting the failure now affects only the second.
  host->opener_.failure = "no file manager";
  auto refused = invoke(app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not open logs folder: no file manager");
}

}  // namespace
}  // namespace orvanta::logging
