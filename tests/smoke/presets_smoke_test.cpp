// "Export" inside the real Shell: the web view hands the page's download to the Shell, which saves
// it in the download folder of the (temporary) home, and a second export of the same name gets a
// file of its own.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "devtools_client.h"
#include "file_text.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::testing::slurp;
using nlohmann::json;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

// "Layout 14:03:27" is saved as "Layout-14-03-27.json": every run of characters other than ASCII
// letters and digits becomes one "-", with none at either end.
std::string preset_file_name(const std::string& name) {
  std::string stem;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain) {
      stem += c;
    } else if (!stem.empty() && stem.back() != '-') {
      stem += '-';
    }
  }
  if (!stem.empty() && stem.back() == '-') stem.pop_back();
  return (stem.empty() ? "preset" : stem) + ".json";
}

// The button whose text or accessible name is `name`, clicked from the page's own script.
std::string click(const std::string& name) {
  return "(() => { const b = [...document.querySelectorAll('button')].find(b => b.getAttribute('aria-label') === " +
         json(name).dump() + " || b.textContent.trim() === " + json(name).dump() +
         "); if (!b || b.disabled) throw new Error('no button ' + " + json(name).dump() + "); b.click(); return true; })()";
}

class PresetsSmoke : public SmokeHome {
 protected:
  PresetsSmoke() : SmokeHome("orvanta-presets-smoke") {}
};

TEST_F(PresetsSmoke, ExportSavesThePresetInTheDownloadFolderAndNeverOverwrites) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_TRUE(page.wait_for("document.querySelector('#preset-library-heading') !== null", 20s));

  Evaluation made = page.evaluate(click("New"));
  ASSERT_TRUE(made.ok) << made.value;
  ASSERT_TRUE(page.wait_for("document.querySelector('.active-preset-bar') !== null", 20s));
  const std::string name = page.evaluate("document.querySelector('.active-preset-name').textContent").value;
  const std::string id = page.evaluate("document.querySelector('.preset-row[aria-current=\"true\"]').dataset.presetId").value;
  ASSERT_EQ(name.rfind("Layout ", 0), 0u) << name;
  const std::string file_name = preset_file_name(name);
  const fs::path downloads = home / "Downloads";

  // The record as the service stores it, written as the Editor writes preset files.
  const Evaluation stored = page.evaluate(
      "fetch('http://127.0.0.1:8090/api/v1/presets/' + encodeURIComponent(" + json(id).dump() +
      ")).then(r => r.json()).then(record => JSON.stringify(record, null, 2))");
  ASSERT_TRUE(stored.ok) << stored.value;
  const std::string expected = stored.value;

  ASSERT_TRUE(page.evaluate(click("Export preset")).ok);
  ASSERT_TRUE(eventually([&] { return fs::exists(downloads / file_name); }, 20s)) << shell.stderr_text();
  ASSERT_TRUE(eventually([&] { return slurp(downloads / file_name) == expected; }, 10s)) << slurp(downloads / file_name);
  EXPECT_EQ(json::parse(slurp(downloads / file_name))["id"], id);

  const fs::path second = downloads / (file_name.substr(0, file_name.size() - 5) + " (1).json");
  ASSERT_TRUE(page.evaluate(click("Export preset")).ok);
  ASSERT_TRUE(eventually([&] { return fs::exists(second) && slurp(second) == expected; }, 20s)) << shell.stderr_text();
  EXPECT_EQ(slurp(downloads / file_name), expected);

  const std::string saved = "Saved the download at " + (downloads / file_name).string();
  EXPECT_TRUE(eventually([&] {
    for (const auto& m : log_messages(shell))
      if (m == saved) return true;
    return false;
  }, 5s)) << saved;
}

}  // namespace
}  // namespace orvanta::smoke
