// The real orvanta recalling onto the service's mock switcher: "Apply" passes the service gate and
// is answered when the move has ended, a service that was killed and recovered learns the Editor's
// selection again, and a move its end cut short is offered again and completes.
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
  const std::string summary = "document.querySelector('.recall-status [role=status]')?.textContent ?? ''";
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

// The mock's first SuperSource boxes, as its state reports them; null when it cannot be read.
json mock_boxes() {
  const auto body = http_get(8090, "/api/v1/state");
  if (!body) return nullptr;
  const json state = json::parse(*body, nullptr, false);
  if (!state.is_object() || !state["superSources"].is_array() || state["superSources"].empty()) return nullptr;
  return state["superSources"][0]["boxes"];
}

// What a box's place is made of, without members the state may add.
json placements(const json& boxes) {
  json out = json::array();
  if (!boxes.is_array()) return out;
  for (const auto& b : boxes) out.push_back({b.value("id", -1), b.value("enabled", false), b.value("x", 0), b.value("y", 0), b.value("size", 0)});
  return out;
}

TEST_F(RecallSmoke, AMoveCutShortByTheServicesEndIsOfferedAgainAndCompletesOnTheMock) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, "Boolean(" + button("Apply") + ")"));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_TRUE(page.wait_for(button("New") + " && !" + button("New") + ".disabled", 20s));
  ASSERT_TRUE(page.evaluate(button("New") + ".click(), true").ok);
  ASSERT_TRUE(page.wait_for("!" + button("Apply") + ".disabled", 20s)) << shell.stderr_text();

  // The mock is put somewhere else than the stage, so that the Editor's recall has a way to go.
  ASSERT_NO_FATAL_FAILURE(put_mock_elsewhere(page));

  // A 2 s move, stopped on the way by the service's end.
  const Evaluation duration = page.evaluate(R"JS(
    (() => {
      const field = document.querySelector('input[aria-label="Preset transition duration"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '2000');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return field.value === '2000';
    })())JS");
  ASSERT_EQ(duration.value, true) << duration.value;
  const json before = placements(mock_boxes());
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(page.evaluate(button("Apply") + ".click(), true").ok);
  ASSERT_TRUE(eventually([&] { return placements(mock_boxes()) != before; }, 20s)) << "the recall did not begin";
  ASSERT_EQ(::kill(service_pids(shell).front(), SIGKILL), 0);

  const std::string banner = "(document.querySelector('[role=alert]')?.textContent ?? '')";
  // While the service is down Apply waits, and says why.
  ASSERT_TRUE(page.wait_for(button("Apply") + ".disabled && " + button("Apply") + ".title.includes('not running')", 20s))
      << page.evaluate(banner).value;
  // Once the Shell has it back, the banner says what happened and offers the way back.
  ASSERT_TRUE(page.wait_for(banner + ".includes('stopped part-way') && " + banner + ".includes('may hold part of the move') && " +
                                button("Apply again") + " && !" + button("Apply again") + ".disabled",
                            40s))
      << page.evaluate(banner).value << "\n"
      << shell.stderr_text();
  EXPECT_EQ(page.evaluate(banner + ".includes('Failed to fetch') || " + banner + ".includes('None')").value, false)
      << page.evaluate(banner).value;

  ASSERT_TRUE(page.evaluate(button("Apply again") + ".click(), true").ok);
  const std::string summary = "document.querySelector('.recall-status [role=status]')?.textContent ?? ''";
  ASSERT_TRUE(page.wait_for("/^(Live|Mock) recall completed: \\d+ box(es)? changed$/.test(" + summary + ")", 30s))
      << page.evaluate(summary).value << "\n"
      << page.evaluate(banner).value;
  EXPECT_EQ(page.evaluate("Boolean(" + button("Apply again") + ")").value, false);

  // The mock now holds the stage's layout, which "New" stored as the preset.
  const auto presets = http_get(8090, "/api/v1/presets");
  ASSERT_TRUE(presets);
  const json library = json::parse(*presets, nullptr, false);
  ASSERT_TRUE(library.is_array() && library.size() == 1u) << *presets;
  EXPECT_EQ(placements(mock_boxes()), placements(library[0]["boxes"]));

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
