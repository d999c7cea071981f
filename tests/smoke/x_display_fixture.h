#pragma once
// A smoke test on its own X display: a private Xvfb per test, commands run against it, and real key
// events from xdotool into the Shell's window.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "devtools_client.h"
#include "shell_process.h"
#include "smoke_fixture.h"
#include "x_server.h"

namespace orvanta::smoke {

class XDisplaySmoke : public SmokeHome {
 protected:
  explicit XDisplaySmoke(std::string prefix) : SmokeHome(std::move(prefix)) {}

  void SetUp() override {
    SmokeHome::SetUp();
    display = x.start(home / "xvfb.log");
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  }

  CommandResult on_display(std::vector<std::string> argv) { return run_command(argv, {{"DISPLAY", display}}); }

  // The Shell shows its window on this display.
  void show_on_display(ShellProcess& shell) {
    shell.env["QT_QPA_PLATFORM"] = "xcb";
    shell.env["DISPLAY"] = display;
  }

  // The id of a visible window whose title matches `title` (a regular expression), waited for. The
  // Shell's title ends in "Orvanta", with the unsaved mark while the show has unsaved changes.
  std::string visible_window(const std::string& title = "Orvanta[*]?$") {
    using namespace std::chrono_literals;
    std::string window;
    EXPECT_TRUE(eventually(
        [&] {
          const auto found = on_display({"xdotool", "search", "--onlyvisible", "--name", title});
          std::istringstream(found.output) >> window;
          return found.code == 0 && !window.empty();
        },
        30s))
        << "no visible window titled " << title;
    return window;
  }

  // The window takes the keyboard as if the user had clicked it; there is no window manager to ask.
  void focus_window(DevToolsClient& page) {
    using namespace std::chrono_literals;
    const std::string window = visible_window();
    ASSERT_FALSE(window.empty()) << "no visible Orvanta window";
    ASSERT_TRUE(eventually(
        [&] {
          (void)on_display({"xdotool", "windowfocus", window});
          return page.evaluate("document.hasFocus()").value == true;
        },
        30s))
        << "the page never had the keyboard focus";
  }

  // A real key press, from the X server's input devices.
  void press(const std::string& keys) {
    const auto pressed = on_display({"xdotool", "key", "--clearmodifiers", keys});
    ASSERT_EQ(pressed.code, 0) << pressed.output;
  }

  // The Shell's save or open dialog: the one visible window not named for the show.
  std::string file_dialog() {
    using namespace std::chrono_literals;
    std::string found_window;
    eventually(
        [&] {
          const auto found = on_display({"xdotool", "search", "--onlyvisible", "--name", "."});
          std::istringstream windows(found.output);
          for (std::string window; windows >> window;) {
            const auto name = on_display({"xdotool", "getwindowname", window});
            if (name.code == 0 && name.output.find("Orvanta") == std::string::npos && !name.output.empty() &&
                name.output != "\n") {
              found_window = window;
              return true;
            }
          }
          return false;
        },
        30s);
    return found_window;
  }

  // Types into the dialog as the user would; the file name field has the keyboard when it opens.
  void answer_dialog(const std::string& window, const std::vector<std::string>& keys, const std::string& typed) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(eventually([&] { return on_display({"xdotool", "windowfocus", "--sync", window}).code == 0; }, 10s));
    if (!typed.empty()) {
      ASSERT_NO_FATAL_FAILURE(press("ctrl+a"));
      const auto out = on_display({"xdotool", "type", "--delay", "20", typed});
      ASSERT_EQ(out.code, 0) << out.output;
    }
    for (const auto& key : keys) ASSERT_NO_FATAL_FAILURE(press(key));
  }

  XServer x;
  std::string display;
};

}  // namespace orvanta::smoke
