// The real orvanta, offscreen, with the real service beside it: the page loads from the compiled-in
// resources, the bridge answers, and SIGTERM goes through the clean shutdown.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "devtools_client.h"
#include "shell_process.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

class ShellSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    home = make_temp_dir("orvanta-smoke");
    ASSERT_FALSE(home.empty());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(home);
  }
  fs::path home;
};

TEST_F(ShellSmoke, PageAnswersThroughTheBridgeAndSigtermExitsCleanly) {
  ShellProcess shell(kShell, home);
  ASSERT_TRUE(shell.start());
  DevToolsClient page;
  ASSERT_TRUE(page.connect(shell.devtools_port, "orvanta://app/", 60s)) << shell.stderr_text();
  ASSERT_TRUE(page.wait_for("document.readyState === 'complete'", 30s));

  EXPECT_EQ(page.evaluate("document.title").value, "Orvanta - Milestone 0");
  EXPECT_EQ(page.evaluate("typeof window.__ORVANTA__").value, "object");
  Evaluation version = page.evaluate("window.__ORVANTA__.invoke('get_app_version')");
  EXPECT_TRUE(version.ok);
  EXPECT_EQ(version.value, "1.0.11");

  Evaluation unknown = page.evaluate("window.__ORVANTA__.invoke('no_such_command')");
  EXPECT_FALSE(unknown.ok);
  ASSERT_TRUE(unknown.value.is_string()) << unknown.value;
  EXPECT_NE(unknown.value.get<std::string>().find("unknown command"), std::string::npos);

  Evaluation bad_args = page.evaluate("window.__ORVANTA__.invoke('set_menu_bar_icon', { enabled: 'yes' })");
  EXPECT_FALSE(bad_args.ok);
  ASSERT_TRUE(bad_args.value.is_string()) << bad_args.value;
  EXPECT_NE(bad_args.value.get<std::string>().find("enabled"), std::string::npos);

  // listen resolves to a working unlisten function.
  Evaluation listen = page.evaluate(
      "window.__ORVANTA__.listen('daemon-error', () => {}).then(unlisten => typeof unlisten)");
  EXPECT_EQ(listen.value, "function");

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

TEST_F(ShellSmoke, ThePagesLocalStorageSurvivesARestart) {
  for (int run = 0; run < 2; ++run) {
    ShellProcess shell(kShell, home);
    ASSERT_TRUE(shell.start());
    DevToolsClient page;
    ASSERT_TRUE(page.connect(shell.devtools_port, "orvanta://app/", 60s)) << shell.stderr_text();
    ASSERT_TRUE(page.wait_for("document.readyState === 'complete'", 30s));
    if (run == 0) {
      page.evaluate("localStorage.setItem('orvanta.smoke', 'kept')");
    } else {
      EXPECT_EQ(page.evaluate("localStorage.getItem('orvanta.smoke')").value, "kept");
    }
    shell.signal(SIGTERM);
    auto status = shell.wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0) << shell.stderr_text();
  }
  EXPECT_TRUE(fs::is_directory(home / ".local/share/app.orvanta.Orvanta/web"));
}

TEST_F(ShellSmoke, ADataDirectoryThatCannotBeCreatedEndsStartUpWithTheSystemsMessage) {
  // The data root is a plain file, so the application's folder cannot be made under it.
  std::ofstream(home / "not-a-folder") << "x";
  ShellProcess shell(kShell, home);
  shell.env["XDG_DATA_HOME"] = (home / "not-a-folder").string();
  ASSERT_TRUE(shell.start());
  auto status = shell.wait(60s);
  ASSERT_TRUE(status.has_value()) << "the Shell kept running";
  EXPECT_TRUE(status->exited);
  EXPECT_NE(status->code, 0);
  EXPECT_NE(shell.stderr_text().find("Not a directory"), std::string::npos) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
