// "Export" inside the real Shell asks where, in the Shell's own save dialog on an X display, and the
// Shell writes the file there. A download the page starts itself still goes to the download folder of
// the (temporary) home, and a second one of the same name gets a file of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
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

// The page's own download of a file, as the Editor offers one outside the Shell.
std::string page_download(const std::string& file_name, const std::string& text) {
  return "(() => { const link = document.createElement('a');"
         " link.href = URL.createObjectURL(new Blob([" +
         json(text).dump() +
         "], { type: 'application/json' }));"
         " link.download = " +
         json(file_name).dump() +
         "; document.body.appendChild(link); link.click();"
         " link.remove(); return true; })()";
}

TEST_F(PresetsSmoke, APageDownloadIsSavedInTheDownloadFolderAndNeverOverwrites) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_TRUE(page.wait_for("document.querySelector('#preset-library-heading') !== null", 20s));

  const std::string file_name = "Layout-14-03-27.json";
  const std::string expected = "{\n  \"name\": \"Layout 14:03:27\"\n}";
  const fs::path downloads = home / "Downloads";

  ASSERT_TRUE(page.evaluate(page_download(file_name, expected)).ok);
  ASSERT_TRUE(eventually([&] { return fs::exists(downloads / file_name); }, 20s)) << shell.stderr_text();
  ASSERT_TRUE(eventually([&] { return slurp(downloads / file_name) == expected; }, 10s)) << slurp(downloads / file_name);

  const fs::path second = downloads / (file_name.substr(0, file_name.size() - 5) + " (1).json");
  ASSERT_TRUE(page.evaluate(page_download(file_name, expected)).ok);
  ASSERT_TRUE(eventually([&] { return fs::exists(second) && slurp(second) == expected; }, 20s)) << shell.stderr_text();
  EXPECT_EQ(slurp(downloads / file_name), expected);

  const std::string saved = "Saved the download at " + (downloads / file_name).string();
  EXPECT_TRUE(eventually([&] {
    for (const auto& m : log_messages(shell))
      if (m == saved) return true;
    return false;
  },
                         5s))
      << saved;
}

class ExportSmoke : public XDisplaySmoke {
 protected:
  ExportSmoke() : XDisplaySmoke("orvanta-export-smoke") {}
};

TEST_F(ExportSmoke, ExportAsksWhereStartingFromThePresetsFileNameAndACancelWritesNothing) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  show_on_display(shell);
  // The dialog starts from the preset's bare file name, in the folder the Shell runs in.
  const fs::path exports = home / "exports";
  fs::create_directories(exports);
  shell.working_dir = exports;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_TRUE(page.wait_for("document.querySelector('#preset-library-heading') !== null", 20s));

  Evaluation made = page.evaluate(click("New"));
  ASSERT_TRUE(made.ok) << made.value;
  ASSERT_TRUE(page.wait_for("document.querySelector('.active-preset-bar') !== null", 20s));
  const std::string id = page.evaluate("document.querySelector('.preset-row[aria-current=\"true\"]').dataset.presetId").value;
  const std::string name = page.evaluate("document.querySelector('.active-preset-name').textContent").value;
  ASSERT_EQ(name.rfind("Layout ", 0), 0u) << name;
  const Evaluation stored = page.evaluate(
      "fetch('http://127.0.0.1:8090/api/v1/presets/' + encodeURIComponent(" + json(id).dump() +
      ")).then(r => r.json()).then(record => JSON.stringify(record, null, 2))");
  ASSERT_TRUE(stored.ok) << stored.value;
  const std::string expected = stored.value;

  // Taken as offered, the file gets the preset's own name.
  const fs::path offered = exports / preset_file_name(name);
  ASSERT_TRUE(page.evaluate(click("Export preset")).ok);
  const std::string dialog = file_dialog();
  ASSERT_FALSE(dialog.empty()) << "no save dialog came up";
  ASSERT_NO_FATAL_FAILURE(answer_dialog(dialog, {"Return"}, ""));
  ASSERT_TRUE(eventually([&] { return fs::exists(offered) && slurp(offered) == expected; }, 20s))
      << "nothing at " << offered << shell.stderr_text();
  EXPECT_FALSE(fs::exists(home / "Downloads")) << "Export also went to the download folder";

  // Or wherever the user types.
  const fs::path chosen = exports / "chosen.json";
  ASSERT_TRUE(page.evaluate(click("Export preset")).ok);
  const std::string typed = file_dialog();
  ASSERT_FALSE(typed.empty()) << "no save dialog came up the second time";
  ASSERT_NO_FATAL_FAILURE(answer_dialog(typed, {"Return"}, chosen.string()));
  ASSERT_TRUE(eventually([&] { return fs::exists(chosen) && slurp(chosen) == expected; }, 20s))
      << "nothing at " << chosen << shell.stderr_text();

  // Cancelled: nothing is written and the page says nothing. The export after it shows that the
  // cancel's answer has been taken: the Shell answers its dialogs one after the other.
  ASSERT_TRUE(page.evaluate(click("Export preset")).ok);
  const std::string cancelled = file_dialog();
  ASSERT_FALSE(cancelled.empty()) << "no save dialog came up to be cancelled";
  ASSERT_NO_FATAL_FAILURE(answer_dialog(cancelled, {"Escape"}, ""));
  const fs::path after = exports / "after.json";
  ASSERT_TRUE(eventually([&] { return page.evaluate(click("Export preset")).ok; }, 20s));
  const std::string third = file_dialog();
  ASSERT_FALSE(third.empty()) << "no save dialog came up after the cancelled one";
  ASSERT_NO_FATAL_FAILURE(answer_dialog(third, {"Return"}, after.string()));
  ASSERT_TRUE(eventually([&] { return fs::exists(after) && slurp(after) == expected; }, 20s)) << shell.stderr_text();
  EXPECT_EQ(page.evaluate("document.querySelector('[role=alert]')?.textContent ?? null").value, nullptr);
  EXPECT_EQ(std::distance(fs::directory_iterator(exports), fs::directory_iterator()), 3)
      << "the cancelled export wrote a file";
  EXPECT_EQ(slurp(chosen), expected);
}

}  // namespace
}  // namespace orvanta::smoke
