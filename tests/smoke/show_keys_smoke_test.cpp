// The show's keys in the real Shell, pressed with real key events on an X display: the Shell's Show
// menu lists Control-N but gives the key to the page, so the page's rule holds that a key typed into a
// text field belongs to the field.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"
#include "x_display_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";
const std::string kStageReady =
    "[...document.querySelectorAll('h2')].some(h => h.textContent === 'Box 1') && "
    "!!document.querySelector('[data-testid=stage] canvas.upper-canvas')";
const std::string kRows = "document.querySelectorAll('.preset-rows > li').length";

class ShowKeysSmoke : public XDisplaySmoke {
 protected:
  ShowKeysSmoke() : XDisplaySmoke("orvanta-show-keys-smoke") {}
};

// Records, after every handler of the page has run, whether the page took each key press.
void watch_keys(DevToolsClient& page) {
  ASSERT_EQ(page.evaluate("window.__keys = []; window.addEventListener('keydown', (event) =>"
                          " window.__keys.push({ key: event.key, taken: event.defaultPrevented })); true")
                .value,
            true);
}

void focus(DevToolsClient& page, const std::string& element) {
  ASSERT_EQ(page.evaluate("(() => { const element = " + element +
                          "; element.focus(); return document.activeElement === element; })()")
                .value,
            true)
      << element;
}

TEST_F(ShowKeysSmoke, ControlNMakesAPresetFromTheStageButNotFromATextField) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  show_on_display(shell);
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kStageReady));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  ASSERT_TRUE(page.wait_for("document.querySelector('.preset-library-empty') !== null", 30s))
      << "the library did not start empty";
  ASSERT_NO_FATAL_FAILURE(watch_keys(page));

  // Typed into a field first: were it taken, the stage's press below would make a second preset.
  ASSERT_NO_FATAL_FAILURE(focus(page, "document.querySelector('input[aria-label=\"X value\"]')"));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+n"));
  ASSERT_TRUE(page.wait_for("window.__keys.some((k) => k.key.toLowerCase() === 'n')", 20s))
      << "the key never reached the page";
  EXPECT_EQ(page.evaluate("window.__keys.filter((k) => k.key.toLowerCase() === 'n').map((k) => k.taken)").value,
            json::array({false}));

  ASSERT_NO_FATAL_FAILURE(focus(page, "document.querySelector('[data-testid=stage]')"));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+n"));
  ASSERT_TRUE(page.wait_for(kRows + " >= 1", 20s)) << page.evaluate("JSON.stringify(window.__keys)").value;
  EXPECT_EQ(page.evaluate("window.__keys.filter((k) => k.key.toLowerCase() === 'n').map((k) => k.taken)").value,
            json::array({false, true}));
  // The preset is in the service, made once, and the stage's new preset is the active one.
  const Evaluation stored = page.evaluate(
      "fetch('http://127.0.0.1:8090/api/v1/presets').then((r) => r.json())"
      ".then((list) => list.map((p) => p.name))");
  ASSERT_TRUE(stored.ok) << stored.value;
  ASSERT_EQ(stored.value.size(), 1u) << stored.value.dump();
  EXPECT_EQ(stored.value[0].get<std::string>().rfind("Layout ", 0), 0u) << stored.value.dump();
  EXPECT_EQ(page.evaluate(kRows).value, 1);
  EXPECT_EQ(page.evaluate("document.querySelector('.active-preset-name')?.textContent").value, stored.value[0]);

  shell.signal(SIGTERM);
  const auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
}

}  // namespace
}  // namespace orvanta::smoke
