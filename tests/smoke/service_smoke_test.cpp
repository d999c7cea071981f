// The real orvanta with the real service beside it: readiness through check_daemon, recovery after
// the service is killed, and no service process left after the Shell ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Both tests start a Shell on a temporary home, attach to its page over DevTools and note the
// service's pid while it runs. One then ends the Shell with SIGTERM; the other first kills the
// service and follows the recovery through the pid list, check_daemon and the page's events. Log
// lines and /proc entries are polled where they may lag behind the step that causes them.
const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

// Reads the log afresh on each call, so it can be polled; the whole message must match, not a part
// of it.
bool logged(const ShellProcess& shell, const std::string& message) {
  for (const auto& m : log_messages(shell))
    if (m == message) return true;
  return false;
}

// A killed process keeps its /proc entry until its parent has waited for it, so true means reaped,
// not merely dead.
bool process_gone(int pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

class ServiceSmoke : public SmokeHome {
 protected:
  ServiceSmoke() : SmokeHome("orvanta-service-smoke") {}
};

TEST_F(ServiceSmoke, CheckDaemonAnswersNullAndNoServiceOutlivesTheShell) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));

  Evaluation checked = page.evaluate("window.__ORVANTA__.invoke('check_daemon')", 40s);
  EXPECT_TRUE(checked.ok) << checked.value;
  EXPECT_TRUE(checked.value.is_null()) << checked.value;
  EXPECT_TRUE(logged(shell, "Orvanta 1.0.11 starting."));
  EXPECT_TRUE(eventually([&] { return logged(shell, "Background service is ready."); }, 5s));
  const auto pids = service_pids(shell);
  ASSERT_EQ(pids.size(), 1u);

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
  EXPECT_TRUE(logged(shell, "Orvanta stopping."));
  // The Shell reaps its own child before it ends, so not even a zombie is left.
  EXPECT_TRUE(eventually([&] { return process_gone(pids[0]); }, 5s)) << "service pid " << pids[0];
}

TEST_F(ServiceSmoke, AKilledServiceIsRecoveredAndTheEditorIsTold) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  // Both listeners must be in place before the kill below, or the daemon-error event could pass
  // unrecorded.
  page.evaluate(
      "window.__serviceEvents = []; Promise.all(['daemon-error', 'daemon-restarted'].map(name =>"
      " window.__ORVANTA__.listen(name, payload => window.__serviceEvents.push([name, payload]))))");
  auto pids = service_pids(shell);
  ASSERT_EQ(pids.size(), 1u);

  ASSERT_EQ(::kill(pids[0], SIGKILL), 0);
  // The list keeps the killed pid and gains the new one: size 2 means a second start, with the old
  // pid at the front and the new one at the back.
  ASSERT_TRUE(eventually([&] { return service_pids(shell).size() == 2; }, 20s)) << shell.stderr_text();
  Evaluation checked = page.evaluate("window.__ORVANTA__.invoke('check_daemon')", 40s);
  EXPECT_TRUE(checked.ok) << checked.value;
  EXPECT_TRUE(checked.value.is_null()) << checked.value;
  ASSERT_TRUE(page.wait_for("window.__serviceEvents.length >= 2", 10s));
  const json events = page.evaluate("window.__serviceEvents").value;
  // Events are compared by position: the error, naming SIGKILL as signal 9, must reach the page
  // before the restart, whose payload is null.
  EXPECT_EQ(events[0], json::array({"daemon-error", "Orvanta's background service was stopped by signal 9."}));
  EXPECT_EQ(events[1], json::array({"daemon-restarted", nullptr}));
  EXPECT_TRUE(process_gone(pids[0])) << "the killed service was reaped";

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
  EXPECT_TRUE(eventually([&] { return process_gone(service_pids(shell).back()); }, 5s));
}

}  // namespace
}  // namespace orvanta::smoke
