// Closing and quitting the real Shell, offscreen: an approved close with no menu-bar icon and an
// approved quit both end the process with status 0 after the service was stopped; the icon can be
// turned on (stored), and a Shell started with it on still starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

class WindowSmoke : public SmokeHome {
 protected:
  WindowSmoke() : SmokeHome("orvanta-window-smoke") {}
};

bool process_gone(int pid) { return ::kill(pid, 0) != 0; }

// The command is sent without waiting for its answer: the process may end before the answer arrives.
void invoke_and_forget(DevToolsClient& page, const std::string& command) {
  ASSERT_TRUE(page.evaluate("void window.__ORVANTA__.invoke('" + command + "'), true").ok);
}

TEST_F(WindowSmoke, AnApprovedCloseWithoutTheIconAndAnApprovedQuitEndTheShellAfterTheService) {
  std::size_t launched = 0;  // both runs share the home, and so the log
  for (const char* command : {"approve_close", "approve_quit"}) {
    SCOPED_TRACE(command);
    ShellProcess shell(kShell, home);
    DevToolsClient page;
    ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
    ASSERT_TRUE(eventually([&] { return service_pids(shell).size() > launched; }, 30s)) << shell.stderr_text();
    launched = service_pids(shell).size();
    const int service = service_pids(shell).back();
    ASSERT_FALSE(process_gone(service));

    ASSERT_NO_FATAL_FAILURE(invoke_and_forget(page, command));
    auto status = shell.wait(30s);
    ASSERT_TRUE(status.has_value()) << "the Shell kept running";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0) << shell.stderr_text();
    EXPECT_TRUE(eventually([&] { return process_gone(service); }, 5s)) << "the service was left running";
  }
}

TEST_F(WindowSmoke, TheIconCanBeTurnedOnAndAShellStartedWithItOnStillStarts) {
  {
    ShellProcess shell(kShell, home);
    DevToolsClient page;
    ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
    Evaluation turned_on = page.evaluate("window.__ORVANTA__.invoke('set_menu_bar_icon', { enabled: true })");
    EXPECT_TRUE(turned_on.ok) << turned_on.value;
    EXPECT_TRUE(turned_on.value.is_null()) << turned_on.value;
    EXPECT_EQ(page.evaluate("window.__ORVANTA__.invoke('get_preferences').then(p => p.menuBarIcon)").value, true);
    shell.signal(SIGTERM);
    auto status = shell.wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0) << shell.stderr_text();
  }
  // Offscreen there is no tray area: the icon is made anyway, and since nobody could see it, an
  // approved close ends the Shell instead of hiding the window.
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  EXPECT_EQ(page.evaluate("window.__ORVANTA__.invoke('get_preferences').then(p => p.menuBarIcon)").value, true);
  ASSERT_NO_FATAL_FAILURE(invoke_and_forget(page, "approve_close"));
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the window was hidden with no icon to bring it back";
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
