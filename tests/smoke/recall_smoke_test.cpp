// The real orvanta recalling onto the service's mock switcher: "Apply" passes the service gate and
// is answered when the move has ended, and a service that was killed and recovered learns the
// Editor's selection again.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include <nlohmann/json.hpp>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

class RecallSmoke : public SmokeHome {
 protected:
  RecallSmoke() : SmokeHome("orvanta-recall-smoke") {}
};

// The preset the service was last told the Editor has active; empty when it cannot be read.
std::string reported_selection() {
  const auto body = http_get(8090, "/api/v1/companion/selection");
  if (!body) return "";
  const json answer = json::parse(*body, nullptr, false);
  return answer.is_object() && answer["presetId"].is_string() ? answer["presetId"].get<std::string>() : "";
}

// The page's button whose text reads `label`, as a JavaScript expression.
std::string button(const std::string& label) {
  return "[...document.querySelectorAll('button')].find(b => b.textContent.trim() === '" + label + "')";
}

TEST_F(RecallSmoke, ApplyCompletesOnTheMockAndARecoveredServiceHearsTheSelectionAgain) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, "Boolean(" + button("Apply") + ")"));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));

  // "New" stores the stage as a preset and makes it the active one, which "Apply" needs.
  ASSERT_TRUE(page.wait_for(button("New") + " && !" + button("New") + ".disabled", 20s));
  ASSERT_TRUE(page.evaluate(button("New") + ".click(), true").ok);
  ASSERT_TRUE(page.wait_for("!" + button("Apply") + ".disabled", 20s)) << shell.stderr_text();
  ASSERT_TRUE(page.evaluate(button("Apply") + ".click(), true").ok);
  const std::string summary = "document.querySelector('.preset-library [role=status]')?.textContent ?? ''";
  ASSERT_TRUE(page.wait_for("/^Live recall completed: \\d+ box(es)? changed$/.test(" + summary + ")", 30s))
      << page.evaluate(summary).value << "\n"
      << page.evaluate("document.querySelector('[role=alert]')?.textContent ?? ''").value;

  std::string active;
  ASSERT_TRUE(eventually([&] { return !(active = reported_selection()).empty(); }, 10s));

  ASSERT_TRUE(eventually([&] { return !service_pids(shell).empty(); }, 5s));
  ASSERT_EQ(::kill(service_pids(shell).front(), SIGKILL), 0);
  ASSERT_TRUE(eventually([&] { return service_pids(shell).size() == 2; }, 20s)) << shell.stderr_text();
  EXPECT_TRUE(eventually([&] { return reported_selection() == active; }, 15s)) << "selection: " << reported_selection();

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
