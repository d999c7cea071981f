// The Preferences dialog in the real Shell on a private X display: the menu's shortcut opens it with
// the Shell's own record, and its check boxes and "Open Logs Folder" reach the real commands.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "devtools_client.h"
#include "file_text.h"
#include "shell_process.h"
#include "smoke_fixture.h"
#include "x_display_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::testing::slurp;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";
const std::string kStageReady =
    "[...document.querySelectorAll('h2')].some(h => h.textContent === 'Box 1') && "
    "!!document.querySelector('[data-testid=stage] canvas.upper-canvas')";

// A check box of the open dialog, found by its label's text.
std::string check_box(const std::string& label) {
  return "[...document.querySelectorAll('dialog[open] label')].find(l => l.textContent.trim() === '" + label +
         "')?.querySelector('input[type=checkbox]')";
}

const std::string kDialogAlert = "(document.querySelector('dialog[open] .preferences-error')?.textContent ?? '')";

class PreferencesDesktopSmoke : public XDisplaySmoke {
 protected:
  PreferencesDesktopSmoke() : XDisplaySmoke("orvanta-preferences-smoke") {}
};

TEST_F(PreferencesDesktopSmoke, ControlCommaOpensTheShellsPreferencesAndTheirControlsReachTheShell) {
  // An xdg-open that only writes down what it was asked to open, first on the Shell's PATH.
  const fs::path stand_in = home / "bin";
  const fs::path opened = home / "opened.txt";
  fs::create_directories(stand_in);
  std::ofstream(stand_in / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(stand_in / "xdg-open", fs::perms::owner_all);

  ShellProcess shell(kShell, home);
  show_on_display(shell);
  const char* path = std::getenv("PATH");
  shell.env["PATH"] = stand_in.string() + ":" + (path ? path : "/usr/bin:/bin");
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kStageReady));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));

  ASSERT_NO_FATAL_FAILURE(press("ctrl+comma"));
  ASSERT_TRUE(page.wait_for("!!" + check_box("Show menu bar icon"), 20s))
      << page.evaluate("document.querySelector('dialog')?.textContent ?? 'no dialog'").value;
  // The boxes show the Shell's record: a fresh home has neither.
  const Evaluation record = page.evaluate("window.__ORVANTA__.invoke('get_preferences')");
  ASSERT_TRUE(record.ok) << record.value;
  EXPECT_EQ(page.evaluate(check_box("Show menu bar icon") + ".checked").value, record.value["menuBarIcon"]);
  EXPECT_EQ(page.evaluate(check_box("Launch at login") + ".checked").value, record.value["launchAtLogin"]);
  EXPECT_EQ(page.evaluate(check_box("Launch at login") + ".checked").value, false);

  // From the build tree there is no installed application to register.
  ASSERT_TRUE(page.evaluate(check_box("Launch at login") + ".click(), true").ok);
  EXPECT_TRUE(page.wait_for(kDialogAlert + " === 'Launch at login requires an app bundle; it is unavailable in the "
                                           "development server.'",
                            20s))
      << page.evaluate(kDialogAlert).value;
  EXPECT_TRUE(page.wait_for("!" + check_box("Launch at login") + ".checked && !" + check_box("Launch at login") +
                                ".disabled",
                            20s));

  ASSERT_TRUE(page.evaluate(check_box("Show menu bar icon") + ".click(), true").ok);
  EXPECT_TRUE(page.wait_for(check_box("Show menu bar icon") + ".checked && !" + check_box("Show menu bar icon") +
                                ".disabled",
                            20s))
      << page.evaluate(kDialogAlert).value;
  EXPECT_EQ(page.evaluate(kDialogAlert).value, "");
  const nlohmann::json stored = nlohmann::json::parse(slurp(shell.data_dir() / "preferences.json"), nullptr, false);
  EXPECT_EQ(stored.value("menuBarIcon", false), true) << stored.dump();

  ASSERT_TRUE(page.evaluate("[...document.querySelectorAll('dialog[open] button')]"
                            ".find(b => b.textContent === 'Open Logs Folder').click(), true")
                  .ok);
  const std::string logs = (shell.data_dir() / "logs").string();
  EXPECT_TRUE(eventually([&] { return slurp(opened).find(logs) != std::string::npos; }, 20s))
      << "xdg-open was asked for: " << slurp(opened);
  EXPECT_EQ(page.evaluate(kDialogAlert).value, "");

  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
