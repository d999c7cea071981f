// The active preset's "Macro…" dialog in the real Shell, on the service's mock switcher: its script
// comes from the page's own scheme the first time it opens, "Save Macro File…" asks where in the
// Shell's save dialog and the Shell writes the service's macro file there, and "Store in Switcher"
// fills the chosen slot of the mock's pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools_client.h"
#include "file_text.h"
#include "shell_process.h"
#include "smoke_fixture.h"
#include "x_display_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using orvanta::testing::slurp;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

// A query value as a form encodes it: letters, digits and "-._~" as they are, everything else escaped.
std::string query_value(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

// The page's button whose text reads `label`, inside `scope` (a selector), as a JavaScript expression.
std::string button_in(const std::string& scope, const std::string& label) {
  return "[...document.querySelectorAll(" + json(scope + " button").dump() + ")].find(b => b.textContent.trim() === " +
         json(label).dump() + ")";
}

// Clicks an enabled button; throws in the page when there is none.
std::string click(const std::string& button) {
  return "(() => { const b = " + button + "; if (!b || b.disabled) throw new Error('no enabled button'); b.click(); return true; })()";
}

const std::string kDialog = "dialog.macro-dialog";

// Sets the dialog's field labelled `label` as typing or choosing would, so the page's own handlers see it.
std::string choose(const std::string& label, const std::string& value) {
  return "(() => { const row = [...document.querySelectorAll('" + kDialog +
         " label.macro-row')].find(r => r.querySelector('span')?.textContent === " + json(label).dump() +
         "); const field = row?.querySelector('input, select'); if (!field) throw new Error('no field ' + " +
         json(label).dump() +
         ");"
         " const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;"
         " Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, " +
         json(value).dump() +
         ");"
         " field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));"
         " return field.value; })()";
}

// The addresses of the dialog's script that answered since the last call.
std::vector<std::string> dialog_scripts_loaded(DevToolsClient& page) {
  std::vector<std::string> urls;
  for (const auto& event : page.take_events("Network.responseReceived")) {
    const std::string url = event["params"]["response"].value("url", "");
    if (url.find("/OpenMacroDialog") != std::string::npos) urls.push_back(url);
  }
  return urls;
}

class MacroSmoke : public XDisplaySmoke {
 protected:
  MacroSmoke() : XDisplaySmoke("orvanta-macro-smoke") {}
};

TEST_F(MacroSmoke, TheDialogSavesTheServicesMacroFileThroughTheShellAndStoresItInTheMock) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  show_on_display(shell);
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_TRUE(page.wait_for("document.querySelector('#preset-library-heading') !== null", 20s));

  // "New" stores the stage as a preset and makes it the active one; the mock is then put elsewhere,
  // so that the macro, which starts from the switcher's layout, has a way to go.
  Evaluation made = page.evaluate(click(button_in("", "New")));
  ASSERT_TRUE(made.ok) << made.value;
  ASSERT_TRUE(page.wait_for("Boolean(" + button_in(".active-preset-bar", "Macro…") + ")", 20s)) << shell.stderr_text();
  const std::string preset =
      page.evaluate("document.querySelector('.preset-row[aria-current=\"true\"]')?.dataset.presetId ?? ''").value;
  ASSERT_FALSE(preset.empty());
  ASSERT_NO_FATAL_FAILURE(put_mock_elsewhere(page));

  // The dialog's script is fetched when it first opens (a module is fetched once), from the page's scheme.
  ASSERT_TRUE(page.call("Network.enable").has_value());
  ASSERT_TRUE(page.evaluate(click(button_in(".active-preset-bar", "Macro…"))).ok);
  ASSERT_TRUE(page.wait_for("document.querySelector('" + kDialog + "[open]') !== null", 20s))
      << page.evaluate("document.querySelector('[role=alert]')?.textContent ?? ''").value << "\n"
      << shell.stderr_text();
  const auto scripts = dialog_scripts_loaded(page);
  ASSERT_FALSE(scripts.empty()) << "the dialog opened without fetching its script";
  for (const auto& script : scripts) EXPECT_EQ(script.rfind("orvanta://app/", 0), 0u) << script;
  ASSERT_TRUE(page.call("Network.disable").has_value());

  // A name with characters the file must escape, a slot other than the first free one, and rates of
  // the user's own.
  const std::string name = "Go <wide> & back";
  const int slot = 7;
  for (const auto& [label, value] : std::vector<std::pair<std::string, std::string>>{
           {"Macro slot", std::to_string(slot)},
           {"Macro name", name},
           {"Switcher frame rate", "30"},
           {"Macro animation rate", "15"},
       }) {
    const Evaluation set = page.evaluate(choose(label, value));
    ASSERT_TRUE(set.ok) << label << ": " << set.value;
    ASSERT_EQ(set.value, value) << label;
  }
  const std::string size = "(document.querySelector('" + kDialog + " .macro-size')?.textContent ?? '')";
  ASSERT_TRUE(page.wait_for("/^\\d+ frames, \\d+ steps at 15 frames a second/.test(" + size + ")", 20s))
      << page.evaluate(size).value;
  // The mock was moved away from the preset: the macro is a move, not a single frame that sets it.
  EXPECT_EQ(page.evaluate("Number(" + size + ".match(/^(\\d+) frames/)[1]) > 1").value, true) << page.evaluate(size).value;

  const fs::path macros = home / "macros";
  fs::create_directories(macros);
  // Typed without its extension: the dialog was given the macro file's filter, whose ".xml" it adds.
  const fs::path chosen = macros / "chosen.xml";
  ASSERT_TRUE(page.evaluate(click(button_in(kDialog, "Save Macro File…"))).ok);
  const std::string dialog = file_dialog();
  ASSERT_FALSE(dialog.empty()) << "\"Save Macro File…\" did not ask where";
  ASSERT_NO_FATAL_FAILURE(answer_dialog(dialog, {"Return"}, (macros / "chosen").string()));
  const std::string outcome = "(document.querySelector('" + kDialog + " .macro-outcome')?.textContent ?? '')";
  ASSERT_TRUE(page.wait_for(outcome + " === 'Saved the macro file Go-wide-back-slot-7.xml.'", 30s))
      << page.evaluate(outcome).value << "\n"
      << shell.stderr_text();
  ASSERT_TRUE(fs::exists(chosen)) << shell.stderr_text();
  EXPECT_FALSE(fs::exists(macros / "chosen")) << "the file was written without the macro file's extension";

  const auto expected = http_get(8090, "/api/v1/presets/" + query_value(preset) +
                                           "/macro?superSourceId=0&from=switcher&index=" + std::to_string(slot - 1) +
                                           "&name=" + query_value(name) + "&switcherFrameRate=30&animationRate=15");
  ASSERT_TRUE(expected.has_value());
  ASSERT_EQ(expected->rfind("<?xml", 0), 0u) << *expected;
  const std::string written = slurp(chosen);
  EXPECT_EQ(written, *expected);
  EXPECT_NE(written.find("name=\"Go &lt;wide> &amp; back\""), std::string::npos) << written;
  EXPECT_NE(written.find("index=\"6\""), std::string::npos) << written;
  EXPECT_FALSE(fs::exists(home / "Downloads")) << "the macro file also went to the download folder";

  // Stored in the slot chosen, under the name chosen; the pool then names it.
  ASSERT_TRUE(page.wait_for("!(" + button_in(kDialog, "Store in Switcher") + ").disabled", 20s))
      << page.evaluate("document.querySelector('" + kDialog + " .macro-reason')?.textContent ?? ''").value;
  ASSERT_TRUE(page.evaluate(click(button_in(kDialog, "Store in Switcher"))).ok);
  ASSERT_TRUE(page.wait_for(outcome + " === 'Stored \"Go <wide> & back\" in slot 7 of the switcher.'", 30s))
      << page.evaluate(outcome).value << "\n"
      << shell.stderr_text();
  const auto listed = http_get(8090, "/api/v1/switcher/macros");
  ASSERT_TRUE(listed.has_value());
  const json pool = json::parse(*listed, nullptr, false);
  ASSERT_TRUE(pool.is_object() && pool["macros"].is_array()) << *listed;
  const json* stored = nullptr;
  for (const auto& entry : pool["macros"])
    if (entry.value("index", -1) == slot - 1) stored = &entry;
  ASSERT_NE(stored, nullptr) << *listed;
  EXPECT_EQ(stored->value("name", ""), name) << *listed;
  EXPECT_EQ(stored->value("used", false), true) << *listed;
  const std::string option = "(document.querySelector('" + kDialog + " option[value=\"7\"]')?.textContent ?? '')";
  EXPECT_TRUE(page.wait_for(option + " === '7: Go <wide> & back'", 20s)) << page.evaluate(option).value;

  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

}  // namespace
}  // namespace orvanta::smoke
