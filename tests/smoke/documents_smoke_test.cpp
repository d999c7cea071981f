// The documents commands of the real orvanta, called from its page through the bridge.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "devtools_client.h"
#include "file_text.h"
#include "shell_process.h"
#include "smoke_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::testing::slurp;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

std::string js_string(const std::string& text) { return json(text).dump(); }

TEST(DocumentsSmoke, RecentFilesAndTheFileGatesThroughThePage) {
  const fs::path home = make_temp_dir("orvanta-documents-smoke");
  ASSERT_FALSE(home.empty());
  const fs::path show = home / "Gala.orvanta";
  std::ofstream(show) << "{\"the\": \"show\"}";

  const fs::path other = home / "Other.orvanta";
  std::ofstream(other) << "{}";

  ShellProcess shell(kShell, home);
  // The show was saved in an earlier run; nothing picked it in a dialog in this one.
  fs::create_directories(shell.data_dir());
  std::ofstream(shell.data_dir() / "recent-files.json") << json::array({show.string()}).dump();
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  auto invoke = [&](const std::string& command, const std::string& args) {
    return page.evaluate("window.__ORVANTA__.invoke('" + command + "', " + args + ")");
  };

  // A path the page names itself joins no list, so it can neither be read nor saved over through it.
  Evaluation typed_in = invoke("record_recent_file", "{ path: " + js_string(other.string()) + " }");
  EXPECT_FALSE(typed_in.ok);
  EXPECT_EQ(typed_in.value, "The show file was not chosen in a dialog or from the recent files list");

  EXPECT_EQ(invoke("get_most_recent_file", "{}").value, show.string());
  Evaluation recorded = invoke("record_recent_file", "{ path: " + js_string(show.string()) + " }");
  ASSERT_TRUE(recorded.ok) << recorded.value;
  EXPECT_TRUE(recorded.value.is_null());
  EXPECT_EQ(slurp(shell.data_dir() / "recent-files.json"), "[\n  " + js_string(show.string()) + "\n]");

  Evaluation read = invoke("read_recent_show_file", "{ path: " + js_string(show.string()) + " }");
  EXPECT_TRUE(read.ok) << read.value;
  EXPECT_EQ(read.value, "{\"the\": \"show\"}");
  // Once read, the show saves straight back to its own file.
  Evaluation saved_back = invoke("save_show_file", "{ path: " + js_string(show.string()) + ", contents: '{\"saved\": 1}' }");
  EXPECT_TRUE(saved_back.ok) << saved_back.value;
  EXPECT_EQ(slurp(show), "{\"saved\": 1}");

  Evaluation unlisted = invoke("read_recent_show_file", "{ path: " + js_string((home / "Other.orvanta").string()) + " }");
  EXPECT_FALSE(unlisted.ok);
  EXPECT_EQ(unlisted.value, "The show is not in the recent files list");

  const fs::path typed = home / "Typed.orvanta";
  Evaluation saved = invoke("save_show_file", "{ path: " + js_string(typed.string()) + ", contents: '{}' }");
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.value, "The show file was not selected in the save dialog");
  EXPECT_FALSE(fs::exists(typed));

  Evaluation preferences = invoke("get_preferences", "{}");
  EXPECT_TRUE(preferences.ok) << preferences.value;
  EXPECT_EQ(preferences.value, (json{{"menuBarIcon", false}, {"launchAtLogin", false}}));
  Evaluation order = page.evaluate(
      "window.__ORVANTA__.invoke('get_preferences').then(p => Object.keys(p).join(','))");
  EXPECT_EQ(order.value, "menuBarIcon,launchAtLogin");
  // The Shell under test runs from the build tree, which is no installed application.
  Evaluation login = invoke("set_launch_at_login", "{ enabled: true }");
  EXPECT_FALSE(login.ok);
  EXPECT_EQ(login.value, "Launch at login requires an app bundle; it is unavailable in the development server.");
  EXPECT_FALSE(fs::exists(home / ".config/autostart/Orvanta.desktop"));

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  if (!HasFailure()) fs::remove_all(home);
}

// A recent show that differs from what the service holds is offered at start-up behind the prompt;
// "Don't Save" lets it into the service and puts it first in the recent list.
TEST(DocumentsSmoke, ADifferentRecentShowIsOfferedAtStartUpAndOpensOnDontSave) {
  const fs::path home = make_temp_dir("orvanta-documents-smoke");
  ASSERT_FALSE(home.empty());
  const fs::path show = home / "Gala.orvanta";
  const fs::path gone = home / "Gone.orvanta";
  const json box = {{"id", 0}, {"enabled", true}, {"source", 1}, {"x", 0}, {"y", 0}, {"size", 500}, {"cropTop", 0}, {"cropRight", 0}, {"cropBottom", 0}, {"cropLeft", 0}};
  json presets = json::array();
  for (const char* id : {"gala-1", "gala-2"}) {
    presets.push_back({{"schemaVersion", 1},
                       {"id", id},
                       {"name", id},
                       {"createdAt", "2026-03-04T05:06:07.000Z"},
                       {"updatedAt", "2026-03-04T05:06:07.000Z"},
                       {"source", {{"mode", "mock"}, {"productIdentifier", nullptr}, {"apiVersion", nullptr}}},
                       {"superSource", {{"id", 0}, {"boxes", json::array({box})}}}});
  }
  std::ofstream(show) << json{{"schemaVersion", 1}, {"settings", {{"frameRateHz", 50}, {"atemHost", ""}}}, {"presets", presets}}.dump(2);
  ShellProcess shell(kShell, home);
  fs::create_directories(shell.data_dir());
  // The first entry's file is gone, so the second is the most recent show.
  std::ofstream(shell.data_dir() / "recent-files.json") << json::array({gone.string(), show.string()}).dump(2);

  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  const std::string prompt = "document.querySelector('dialog[aria-labelledby=\"close-prompt-title\"]')";
  ASSERT_TRUE(page.wait_for(prompt + "?.textContent.includes('Save changes to this show?') === true", 30s))
      << shell.stderr_text();
  Evaluation clicked = page.evaluate("[..." + prompt +
                                     ".querySelectorAll('button')]"
                                     ".find((b) => b.textContent === \"Don't Save\").click() ?? true");
  ASSERT_TRUE(clicked.ok) << clicked.value;

  const std::string service_ids =
      "fetch('http://127.0.0.1:8090/api/v1/presets').then((r) => r.json()).then((l) => l.map((p) => p.id).join(','))";
  EXPECT_TRUE(page.wait_for(service_ids + ".then((ids) => ids === 'gala-1,gala-2')", 30s))
      << page.evaluate(service_ids).value;
  EXPECT_TRUE(eventually([&] { return slurp(shell.data_dir() / "recent-files.json") == json::array({show.string(), gone.string()}).dump(2); }, 10s))
      << slurp(shell.data_dir() / "recent-files.json");
  EXPECT_TRUE(page.wait_for(prompt + " === null", 5s));

  shell.signal(SIGTERM);
  auto status = shell.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the Shell did not end after SIGTERM";
  if (!HasFailure()) fs::remove_all(home);
}

// Start-up reads "preferences.json" before it launches anything; a file it cannot read ends the
// process with the reader's text, which places the fault.
TEST(DocumentsSmoke, AnUnreadablePreferencesFileEndsStartUp) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\n  \"menuBarIcon\": tru\n}", "Could not read preferences: parse error at line 3, column "},
      {"{\n  \"menuBarIcon\": \"yes\"\n}",
       "Could not read preferences: invalid type: a string, expected a boolean for menuBarIcon at line 2, column 22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path home = make_temp_dir("orvanta-documents-smoke");
    ASSERT_FALSE(home.empty());
    ShellProcess shell(kShell, home);
    fs::create_directories(shell.data_dir());
    std::ofstream(shell.data_dir() / "preferences.json") << c.text;
    ASSERT_TRUE(shell.start());
    auto status = shell.wait(60s);
    ASSERT_TRUE(status.has_value()) << "the Shell kept running";
    EXPECT_TRUE(status->exited);
    EXPECT_NE(status->code, 0);
    EXPECT_NE(shell.stderr_text().find(c.expected), std::string::npos) << shell.stderr_text();
    EXPECT_EQ(slurp(shell.data_dir() / "preferences.json"), c.text) << "a refused file is left for the user to mend";
    if (!HasFailure()) fs::remove_all(home);
  }
}

}  // namespace
}  // namespace orvanta::smoke
