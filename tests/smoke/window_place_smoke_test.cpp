// The window on a real X display: it comes back at the size and place it had when the Shell ended, falls
// back to the first launch's size when no screen shows the stored place, its title follows the show, and
// Save Show writes straight back to the show's file while Save Show As asks.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "file_text.h"
#include "x_display_fixture.h"

namespace orvanta::smoke {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShell = fs::path(ORVANTA_BIN_DIR) / "orvanta";

struct Geometry {
  // A field keeps its -1 when xdotool prints no line for it, so a failed query cannot pass for the
  // 800 by 600 or 900 by 640 the tests expect.
  int x = -1, y = -1, width = -1, height = -1;
};

class WindowPlaceSmoke : public XDisplaySmoke {
 protected:
  WindowPlaceSmoke() : XDisplaySmoke("orvanta-window-place-smoke") {}

  void start(ShellProcess& shell, DevToolsClient& page) {
    // This only fills shell.env, so it has to come before the process is launched; set later, the
    // variables would not reach it.
    show_on_display(shell);
    ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page));
  }

  Geometry geometry(const std::string& id) {
    const auto shown = on_display({"xdotool", "getwindowgeometry", "--shell", id});
    Geometry g;
    std::istringstream lines(shown.output);
    for (std::string line; std::getline(lines, line);) {
      // With --shell, xdotool prints one NAME=value pair a line: "WIDTH=900" is cut at index 5
      // into the name WIDTH and the value 900.
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string name = line.substr(0, equals);
      // The number is read before the name is looked at, so every line with an equals sign must
      // carry an integer; std::stoi throws on anything else.
      const int value = std::stoi(line.substr(equals + 1));
      if (name == "X") g.x = value;
      if (name == "Y") g.y = value;
      if (name == "WIDTH") g.width = value;
      if (name == "HEIGHT") g.height = value;
    }
    return g;
  }

  std::string title_of(const std::string& id) {
    // xdotool ends the title with a line break, which is stripped so that tests can compare the
    // whole title exactly.
    auto named = on_display({"xdotool", "getwindowname", id});
    while (!named.output.empty() && named.output.back() == '\n') named.output.pop_back();
    return named.output;
  }
};

TEST_F(WindowPlaceSmoke, TheWindowComesBackWhereItWas) {
  {
    // The braces end the first Shell before the second is made; both use the same home, which is
    // how the stored place reaches the second run.
    ShellProcess shell(kShell, home);
    DevToolsClient page;
    ASSERT_NO_FATAL_FAILURE(start(shell, page));
    const std::string id = visible_window();
    const Geometry first = geometry(id);
    EXPECT_EQ(first.width, 800);
    EXPECT_EQ(first.height, 600);
    ASSERT_EQ(on_display({"xdotool", "windowsize", id, "900", "640"}).code, 0);
    ASSERT_EQ(on_display({"xdotool", "windowmove", id, "70", "45"}).code, 0);
    // The page follows the new width once the window has taken it (the menu bar takes part of the height).
    ASSERT_TRUE(page.wait_for("window.innerWidth === 900", 30s)) << page.evaluate("window.innerWidth").value;
    // xdotool returns without waiting for the change here, so the geometry is polled until all
    // four values hold. Stopping the Shell earlier could store a place from halfway through.
    ASSERT_TRUE(eventually([&] {
      const Geometry g = geometry(id);
      return g.x == 70 && g.y == 45 && g.width == 900 && g.height == 640;
    },
                           30s));
    ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
    std::ifstream stored(shell.data_dir() / "window.json");
    // With exceptions off, a missing or broken file gives a discarded value, which fails the
    // comparison below instead of throwing out of the test.
    const auto place = nlohmann::json::parse(stored, nullptr, false);
    EXPECT_EQ(place, (nlohmann::json{{"x", 70}, {"y", 45}, {"width", 900}, {"height", 640}, {"maximized", false}}));
  }
  {
    ShellProcess shell(kShell, home);
    DevToolsClient page;
    ASSERT_NO_FATAL_FAILURE(start(shell, page));
    // There is no polling this time: the stored place must already hold when the window is first
    // found visible.
    const Geometry again = geometry(visible_window());
    EXPECT_EQ(again.x, 70);
    EXPECT_EQ(again.y, 45);
    EXPECT_EQ(again.width, 900);
    EXPECT_EQ(again.height, 640);
    ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
  }
}

TEST_F(WindowPlaceSmoke, APlaceNoScreenShowsGivesTheFirstLaunchSize) {
  // Stored on a screen this display does not have (it is 1024 × 768).
  ShellProcess shell(kShell, home);
  // The folder and the file must be there before the Shell starts. The stored left edge, 2400,
  // lies well past the display's 1024 columns.
  fs::create_directories(shell.data_dir());
  std::ofstream(shell.data_dir() / "window.json")
      << R"({"x": 2400, "y": 100, "width": 1280, "height": 800, "maximized": false})";
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  const Geometry fallback = geometry(visible_window());
  EXPECT_EQ(fallback.width, 800);
  EXPECT_EQ(fallback.height, 600);
  // An x of -1 from a failed query would pass here; the two size checks above rule that case out.
  EXPECT_LT(fallback.x, 1024);
}

TEST_F(WindowPlaceSmoke, TheTitleNamesTheShowAndMarksUnsavedChanges) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  const std::string id = visible_window();
  const auto title = [&] { return title_of(id); };
  const auto set = [&](const std::string& name, bool unsaved) {
    // dump() quotes and escapes the name into a valid JavaScript string, and the final then()
    // turns a fulfilled call into true, so a rejected one cannot compare equal.
    const auto answer = page.evaluate("window.__ORVANTA__.invoke('set_show_title', { name: " +
                                      nlohmann::json(name).dump() + ", unsaved: " + (unsaved ? "true" : "false") +
                                      " }).then(() => true)");
    // A fatal assertion in a lambda leaves only the lambda, which is why each call to set is
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(answer.value, true) << answer.value;
  };
  EXPECT_EQ(title(), "Orvanta");
  ASSERT_NO_FATAL_FAILURE(set("Morning News", true));
  EXPECT_TRUE(eventually([&] { return title() == "Morning News \u2014 Orvanta*"; }, 10s)) << title();
  ASSERT_NO_FATAL_FAILURE(set("Morning News", false));
  EXPECT_TRUE(eventually([&] { return title() == "Morning News \u2014 Orvanta"; }, 10s)) << title();
  // An empty name must drop the dash along with the name, leaving the bare application title.
  ASSERT_NO_FATAL_FAILURE(set("", false));
  EXPECT_TRUE(eventually([&] { return title() == "Orvanta"; }, 10s)) << title();
}

TEST_F(WindowPlaceSmoke, SaveShowWritesBackToTheOpenedShowAndSaveAsAsksWhere) {
  const fs::path show = home / "Gala.orvanta";
  const fs::path copy = home / "Copy.orvanta";
  // The show the service holds, as an earlier run saved it: it comes back as the open show.
  const std::string compact = R"({"schemaVersion":1,"settings":{"frameRateHz":30,"atemHost":""},"presets":[]})";
  std::ofstream(show) << compact;
  ShellProcess shell(kShell, home);
  fs::create_directories(shell.data_dir());
  std::ofstream(shell.data_dir() / "recent-files.json") << nlohmann::json::array({show.string()}).dump();
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  const std::string id = visible_window();
  ASSERT_TRUE(eventually([&] { return title_of(id) == "Gala \u2014 Orvanta"; }, 30s)) << title_of(id);
  // Key presses go to whichever window has the focus, so the page must hold it before the first
  // shortcut is sent.
  ASSERT_NO_FATAL_FAILURE(focus_window(page));

  // No dialog could be answered here: the file is written only if none was asked.
  ASSERT_NO_FATAL_FAILURE(press("ctrl+s"));
  // The text is compared here and the parsed content below: a save that lays the same show out
  // differently shows up as a change, though the show itself stays equal.
  ASSERT_TRUE(eventually([&] { return testing::slurp(show) != compact; }, 30s)) << shell.stderr_text();
  const auto saved = nlohmann::json::parse(testing::slurp(show), nullptr, false);
  EXPECT_EQ(saved, nlohmann::json::parse(compact));
  // The copy must not exist yet, or its presence further down would prove nothing about Save Show
  // As.
  EXPECT_FALSE(fs::exists(copy));

  ASSERT_NO_FATAL_FAILURE(press("ctrl+shift+s"));
  const std::string dialog = visible_window("^Save As$");
  ASSERT_FALSE(dialog.empty()) << "Save Show As did not ask where";
  // --sync waits until the focus has really moved; otherwise the keys that follow could land in
  // the Shell's own window.
  ASSERT_EQ(on_display({"xdotool", "windowfocus", "--sync", dialog}).code, 0);
  // Selecting everything first makes the typed path replace whatever name the dialog suggests.
  ASSERT_NO_FATAL_FAILURE(press("ctrl+a"));
  ASSERT_EQ(on_display({"xdotool", "type", "--delay", "20", copy.string()}).code, 0);
  ASSERT_NO_FATAL_FAILURE(press("Return"));
  // A file can exist before its content is written, so the wait also asks for some text before the
  // copy is parsed.
  ASSERT_TRUE(eventually([&] { return fs::exists(copy) && !testing::slurp(copy).empty(); }, 30s))
      << shell.stderr_text();
  EXPECT_EQ(nlohmann::json::parse(testing::slurp(copy), nullptr, false), nlohmann::json::parse(compact));
  // After Save Show As the copy is the open show, so the title moves from Gala to Copy.
  EXPECT_TRUE(eventually([&] { return title_of(id) == "Copy \u2014 Orvanta"; }, 30s)) << title_of(id);
}

}  // namespace
}  // namespace orvanta::smoke
