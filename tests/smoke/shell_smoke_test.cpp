// The real orvanta, offscreen, with the real service beside it: the page loads from the compiled-in
// resources, the bridge answers, and SIGTERM goes through the clean shutdown.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>
#include <vector>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

class ShellSmoke : public SmokeHome {
 protected:
  ShellSmoke() : SmokeHome("orvanta-smoke") {}
};

TEST_F(ShellSmoke, PageAnswersThroughTheBridgeAndSigtermExitsCleanly) {
  ShellProcess shell(kShell, home);
  // A show that is not UTF-8, on the recent list from an earlier run.
  std::ofstream(home / "latin1.orvanta", std::ios::binary) << "caf\xe9";
  const std::string latin1 = (home / "latin1.orvanta").string();
  fs::create_directories(shell.data_dir());
  std::ofstream(shell.data_dir() / "recent-files.json") << json::array({latin1}).dump();
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));

  EXPECT_EQ(page.evaluate("document.title").value, "Orvanta - Milestone 0");
  // The page's styles come inside it: no style sheet is compiled in beside it.
  EXPECT_EQ(page.evaluate("getComputedStyle(document.documentElement).backgroundColor").value, "rgb(6, 11, 16)");
  EXPECT_EQ(page.evaluate("document.querySelectorAll('link[rel=stylesheet]').length").value, 0);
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

  // A file that is not UTF-8 is refused with a message, not a broken answer.
  ASSERT_TRUE(page.evaluate("window.__ORVANTA__.invoke('record_recent_file', { path: '" + latin1 + "' })").ok);
  Evaluation read = page.evaluate("window.__ORVANTA__.invoke('read_recent_show_file', { path: '" + latin1 + "' })");
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.value, "Could not read recent show: stream did not contain valid UTF-8");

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

// The build names its scripts in advance and the Shell serves whatever the build wrote: each script
// kept out of the page's first one loads and runs from the page's scheme.
TEST_F(ShellSmoke, EveryScriptOfTheEditorsBuildLoadsFromThePagesScheme) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(ORVANTA_EDITOR_DIST)) {
    const std::string name = fs::relative(entry.path(), ORVANTA_EDITOR_DIST).generic_string();
    if (entry.is_regular_file() && entry.path().extension() == ".js" && name != "assets/index.js")
      scripts.push_back(name);
  }
  ASSERT_FALSE(scripts.empty()) << "the build emitted no script beside the page's own";
  for (const auto& name : scripts) {
    const Evaluation loaded = page.evaluate("import('./" + name + "').then((m) => Object.keys(m).length)");
    ASSERT_TRUE(loaded.ok) << name << ": " << loaded.value;
    EXPECT_GT(loaded.value.get<int>(), 0) << name;
  }
}

TEST_F(ShellSmoke, EventsReachEveryListenerAndUnlistenedHandlersNoLonger) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  Evaluation listening = page.evaluate(R"JS(
    (async () => {
      window.__got = { first: [], second: [], dropped: [] };
      const bridge = window.__ORVANTA__;
      await bridge.listen('daemon-error', p => window.__got.first.push(p));
      await bridge.listen('daemon-error', p => window.__got.second.push(p));
      const unlisten = await bridge.listen('daemon-error', p => window.__got.dropped.push(p));
      unlisten();
      return true;
    })())JS");
  ASSERT_TRUE(listening.ok) << listening.value;

  // An unexpected end of the service is what sends daemon-error.
  ASSERT_TRUE(eventually([&] { return !service_pids(shell).empty(); }, 5s));
  const std::vector<int> services = service_pids(shell);
  ASSERT_EQ(services.size(), 1u);
  ASSERT_EQ(::kill(services[0], SIGKILL), 0);
  ASSERT_TRUE(page.wait_for("window.__got.first.length === 1 && window.__got.second.length === 1", 20s));
  const auto got = page.evaluate("window.__got").value;
  EXPECT_EQ(got["first"][0], "Orvanta's background service was stopped by signal 9.");
  EXPECT_EQ(got["second"], got["first"]);
  EXPECT_TRUE(got["dropped"].empty()) << got;

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

TEST_F(ShellSmoke, TheEditorShowsBoxOneAndReactsToTheShellsEvents) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(
      open_shell_page(shell, page, "[...document.querySelectorAll('h2')].some(h => h.textContent === 'Box 1')"));
  // Record every text the error banner shows from now on: the page's own daemon-error handler puts the
  // Shell's message there.
  ASSERT_TRUE(page.evaluate(R"JS(
    window.__banner = [];
    new MutationObserver(() => {
      const alert = document.querySelector('[role=alert]');
      if (alert) window.__banner.push(alert.textContent);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    true)JS")
                  .ok);
  ASSERT_TRUE(eventually([&] { return !service_pids(shell).empty(); }, 5s));
  const std::vector<int> services = service_pids(shell);
  ASSERT_EQ(services.size(), 1u);
  ASSERT_EQ(::kill(services[0], SIGKILL), 0);
  EXPECT_TRUE(page.wait_for(
      "window.__banner.some(t => t.includes(\"Orvanta's background service was stopped by signal 9.\"))", 20s))
      << page.evaluate("JSON.stringify(window.__banner)").value;

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

TEST_F(ShellSmoke, ThePagesLocalStorageSurvivesARestart) {
  for (int run = 0; run < 2; ++run) {
    ShellProcess shell(kShell, home);
    DevToolsClient page;
    ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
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
