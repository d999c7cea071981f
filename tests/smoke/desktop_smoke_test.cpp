// The real Shell on a real X display (Xvfb), driven with real key events from xdotool: the menu's
// shortcuts reach the page as the Shell's events, Control-Z goes to the stage's own undo unless a text
// field has the focus, preset rows move by a real drag and by Alt+Shift+Up in the Shell's web engine,
// with a tray area on the display an approved close hides the window, and a second launch brings the
// running window back instead of starting another Orvanta.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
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
const std::string kXValue = "document.querySelector('input[aria-label=\"X value\"]').value";

// trayer owns the display's system tray selection: a tray area the icon can be seen in. Stopped when
// its guard goes.
struct Trayer {
  pid_t pid = -1;
  Trayer() = default;
  Trayer(const Trayer&) = delete;
  Trayer& operator=(const Trayer&) = delete;
  ~Trayer() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

// Every test gets its own X server, and Shells that show their window on it.
class DesktopSmoke : public XDisplaySmoke {
 protected:
  DesktopSmoke() : XDisplaySmoke("orvanta-desktop-smoke") {}

  // Starts trayer on the display and waits until its tray manager is up.
  void start_trayer(Trayer& trayer) {
    const std::string log = (home / "trayer.log").string();
    const std::string display_variable = "DISPLAY=" + display;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::putenv(const_cast<char*>(display_variable.c_str()));
      ::execlp("trayer", "trayer", "--edge", "top", "--align", "right", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    trayer.pid = child;
    // trayer's tray manager takes the selection right after it makes its hidden window, the second one
    // named "trayer" (the first is the program's own leader window).
    ASSERT_TRUE(eventually(
        [&] {
          const auto found = on_display({"xdotool", "search", "--name", "^trayer$"});
          return std::count(found.output.begin(), found.output.end(), '\n') >= 2;
        },
        30s))
        << "trayer did not come up";
    std::this_thread::sleep_for(1s);
  }

  void start(ShellProcess& shell, DevToolsClient& page) {
    show_on_display(shell);
    ASSERT_NO_FATAL_FAILURE(open_shell_page(shell, page, kStageReady));
  }
};

// Counts each named event of the Shell in window.__seen, through a listener of the page's own bridge.
void count_events(DevToolsClient& page, const std::vector<std::string>& events) {
  for (const auto& event : events) {
    const std::string script = "window.__seen = window.__seen || {}; window.__seen['" + event +
                               "'] = 0; "
                               "window.__ORVANTA__.listen('" +
                               event + "', () => window.__seen['" + event +
                               "'] += 1).then(() => true)";
    ASSERT_EQ(page.evaluate(script).value, true) << event;
  }
}

// Presses at `start`, moves in ten steps to `end` and lets go there, with the page's own mouse input
// (points in the page's CSS pixels, as getBoundingClientRect gives them).
void drag_between(DevToolsClient& page, std::pair<double, double> start, std::pair<double, double> end) {
  const auto mouse = [&](const std::string& type, std::pair<double, double> point, int buttons) {
    json params = {{"type", type}, {"x", point.first}, {"y", point.second}, {"buttons", buttons}};
    if (type != "mouseMoved") params.update({{"button", "left"}, {"clickCount", 1}});
    else if (buttons) params["button"] = "left";
    const auto answer = page.call("Input.dispatchMouseEvent", params);
    ASSERT_TRUE(answer.has_value() && !answer->contains("error")) << (answer ? answer->dump() : "no answer");
  };
  ASSERT_NO_FATAL_FAILURE(mouse("mouseMoved", start, 0));
  ASSERT_NO_FATAL_FAILURE(mouse("mousePressed", start, 1));
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    ASSERT_NO_FATAL_FAILURE(mouse(
        "mouseMoved", {start.first + (end.first - start.first) * t, start.second + (end.second - start.second) * t}, 1));
  }
  ASSERT_NO_FATAL_FAILURE(mouse("mouseReleased", end, 0));
}

// Drags on the stage between two points given in stage pixels (the stage draws 960 × 540 of them at
// whatever size it has on screen).
void drag_on_stage(DevToolsClient& page, double from_x, double from_y, double to_x, double to_y) {
  const Evaluation rect = page.evaluate(
      "(() => { const r = document.querySelector('[data-testid=stage] canvas.upper-canvas').getBoundingClientRect();"
      " return { x: r.x, y: r.y, w: r.width, h: r.height }; })()");
  ASSERT_TRUE(rect.ok) << rect.value;
  const auto at = [&](double sx, double sy) {
    return std::make_pair(rect.value["x"].get<double>() + sx * rect.value["w"].get<double>() / 960,
                          rect.value["y"].get<double>() + sy * rect.value["h"].get<double>() / 540);
  };
  ASSERT_NO_FATAL_FAILURE(drag_between(page, at(from_x, from_y), at(to_x, to_y)));
}

// The X value once it no longer reads `before`: the fields follow a release within a frame or two.
std::string changed_x(DevToolsClient& page, const std::string& before) {
  std::string now = before;
  eventually(
      [&] {
        const Evaluation read = page.evaluate(kXValue);
        if (read.ok && read.value.is_string()) now = read.value.get<std::string>();
        return now != before;
      },
      20s);
  return now;
}

TEST_F(DesktopSmoke, ControlZUndoesTheStageOnceAndATextFieldsOwnTypingAndControlCommaAsksForPreferences) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  ASSERT_NO_FATAL_FAILURE(count_events(page, {"native-menu-preferences", "native-quit-requested"}));

  // Two edits, so that one undo too many would show.
  const std::string x0 = page.evaluate(kXValue).value.get<std::string>();
  ASSERT_NO_FATAL_FAILURE(drag_on_stage(page, 480, 270, 540, 270));
  const std::string x1 = changed_x(page, x0);
  ASSERT_NE(x1, x0) << "the first drag moved nothing";
  ASSERT_NO_FATAL_FAILURE(drag_on_stage(page, 540, 270, 600, 270));
  const std::string x2 = changed_x(page, x1);
  ASSERT_NE(x2, x1) << "the second drag moved nothing";

  ASSERT_NO_FATAL_FAILURE(press("ctrl+z"));
  EXPECT_EQ(changed_x(page, x2), x1);
  std::this_thread::sleep_for(500ms);  // a second undo, if one were coming, would have landed by now
  EXPECT_EQ(page.evaluate(kXValue).value, x1) << "one Control-Z did not take the stage back exactly one step";
  ASSERT_NO_FATAL_FAILURE(press("ctrl+shift+z"));
  EXPECT_EQ(changed_x(page, x1), x2) << "Control-Shift-Z did not redo";

  // Inside a text field the key is the field's: its typing is undone, the stage keeps its edit.
  ASSERT_EQ(page.evaluate("(() => { const field = document.createElement('input'); field.type = 'text';"
                          " field.id = 'smoke-text'; document.body.appendChild(field); field.focus();"
                          " return document.activeElement === field; })()")
                .value,
            true);
  const auto typed = on_display({"xdotool", "type", "--delay", "40", "abc"});
  ASSERT_EQ(typed.code, 0) << typed.output;
  ASSERT_TRUE(page.wait_for("document.getElementById('smoke-text').value === 'abc'", 20s))
      << page.evaluate("document.getElementById('smoke-text').value").value;
  ASSERT_NO_FATAL_FAILURE(press("ctrl+z"));
  EXPECT_TRUE(page.wait_for("document.getElementById('smoke-text').value === ''", 20s))
      << page.evaluate("document.getElementById('smoke-text').value").value;
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(page.evaluate(kXValue).value, x2) << "Control-Z in a text field undid the stage";

  ASSERT_NO_FATAL_FAILURE(press("ctrl+comma"));
  EXPECT_TRUE(page.wait_for("window.__seen['native-menu-preferences'] === 1", 20s))
      << page.evaluate("JSON.stringify(window.__seen)").value;
  EXPECT_EQ(page.evaluate("window.__seen['native-quit-requested']").value, 0);
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

// The library's rows, top to bottom, and the order the service keeps, as texts of ids joined by spaces.
const std::string kRowIds = "[...document.querySelectorAll('.preset-row')].map(r => r.dataset.presetId).join(' ')";
const std::string kStoredIds =
    "fetch('http://127.0.0.1:8090/api/v1/presets').then(r => r.json()).then(l => l.map(p => p.id).join(' '))";

std::string row_ids(DevToolsClient& page) {
  const Evaluation read = page.evaluate(kRowIds);
  return read.ok && read.value.is_string() ? read.value.get<std::string>() : "";
}

bool stored_ids_become(DevToolsClient& page, const std::string& ids) {
  return eventually([&] { return page.evaluate(kStoredIds).value == ids; }, 20s);
}

// A point of the n-th row (0 is the top one) in the page's CSS pixels: the middle of its name, or just
// inside its top edge.
std::pair<double, double> row_point(DevToolsClient& page, int row, bool top_edge) {
  const std::string element = "document.querySelectorAll('.preset-row')[" + std::to_string(row) + "]" +
                              (top_edge ? "" : ".querySelector('.preset-name-area')");
  const Evaluation rect = page.evaluate("(() => { const r = " + element +
                                        ".getBoundingClientRect(); return { x: r.x + r.width / 2, y: " +
                                        (top_edge ? "r.y + 2" : "r.y + r.height / 2") + " }; })()");
  EXPECT_TRUE(rect.ok) << rect.value;
  if (!rect.ok) return {0, 0};
  return {rect.value["x"].get<double>(), rect.value["y"].get<double>()};
}

TEST_F(DesktopSmoke, PresetRowsMoveByDragAndByAltShiftArrowsAndTheServiceKeepsTheOrder) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  ASSERT_NO_FATAL_FAILURE(wait_for_service(page));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  // The preset list shows three rows from 1024 x 640 up, fewer in the first launch's 800 x 600, and
  // the drag below goes from the third row to the first.
  std::string window;
  std::istringstream(on_display({"xdotool", "search", "--onlyvisible", "--name", "Orvanta[*]?$"}).output) >> window;
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(on_display({"xdotool", "windowsize", window, "1024", "768"}).code, 0);
  ASSERT_TRUE(page.wait_for("window.innerWidth === 1024", 30s)) << page.evaluate("window.innerWidth").value;
  for (int made = 1; made <= 3; ++made) {
    ASSERT_TRUE(page.evaluate("(() => { [...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'New')"
                              ".click(); return true; })()")
                    .ok);
    ASSERT_TRUE(page.wait_for("document.querySelectorAll('.preset-row').length === " + std::to_string(made), 20s));
  }
  std::istringstream listed(row_ids(page));
  std::vector<std::string> id{std::istream_iterator<std::string>(listed), std::istream_iterator<std::string>()};
  ASSERT_EQ(id.size(), 3u);
  const auto ids = [&](std::initializer_list<int> order) {
    std::string joined;
    for (int i : order) joined += (joined.empty() ? "" : " ") + id[i];
    return joined;
  };
  ASSERT_TRUE(stored_ids_become(page, ids({0, 1, 2})));
  ASSERT_TRUE(page.evaluate("(() => { document.querySelector('.preset-rows').scrollIntoView({ block: 'start' }); return true; })()").ok);

  // A real Alt+Shift+Up from the keyboard moves the focused row, which keeps the focus.
  const std::string bottom_name = "document.querySelectorAll('.preset-row')[2].querySelector('.preset-name-area')";
  ASSERT_EQ(page.evaluate("(() => { const name = " + bottom_name + "; name.focus(); return document.activeElement === name; })()").value,
            true);
  ASSERT_NO_FATAL_FAILURE(press("alt+shift+Up"));
  ASSERT_TRUE(page.wait_for(kRowIds + " === " + json(ids({0, 2, 1})).dump(), 20s)) << row_ids(page);
  EXPECT_EQ(page.evaluate("document.activeElement.closest('.preset-row').dataset.presetId").value, id[2]);
  EXPECT_TRUE(stored_ids_become(page, ids({0, 2, 1})));

  // The bottom row dragged above the top one goes first; the press loads nothing.
  const Evaluation active = page.evaluate("document.querySelector('.preset-row[aria-current=\"true\"]').dataset.presetId");
  ASSERT_NO_FATAL_FAILURE(drag_between(page, row_point(page, 2, false), row_point(page, 0, true)));
  ASSERT_TRUE(page.wait_for(kRowIds + " === " + json(ids({1, 0, 2})).dump(), 20s)) << row_ids(page);
  EXPECT_TRUE(stored_ids_become(page, ids({1, 0, 2})));
  EXPECT_EQ(page.evaluate("document.querySelector('.preset-row[aria-current=\"true\"]').dataset.presetId").value,
            active.value);
}

TEST_F(DesktopSmoke, ControlQAsksThePageAndTheShellEndsWithZeroOnceThePageApproves) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  ASSERT_TRUE(eventually([&] { return !service_pids(shell).empty(); }, 30s)) << shell.stderr_text();
  const int service = service_pids(shell).back();
  // The page's console reaches the Shell's standard error, which outlives the page.
  ASSERT_EQ(page.evaluate("window.__ORVANTA__.listen('native-quit-requested',"
                          " () => console.warn('smoke: native-quit-requested reached the page')).then(() => true)")
                .value,
            true);

  ASSERT_NO_FATAL_FAILURE(press("ctrl+q"));
  const auto status = shell.wait(60s);
  ASSERT_TRUE(status.has_value()) << "the Shell kept running after Control-Q";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
  EXPECT_NE(shell.stderr_text().find("smoke: native-quit-requested reached the page"), std::string::npos)
      << shell.stderr_text();
  EXPECT_TRUE(eventually([&] { return ::kill(service, 0) != 0; }, 5s)) << "the service was left running";
}

// With an unsaved stage edit the page asks before it lets Control-Q through: "Cancel" keeps the Shell,
// "Don't Save" ends it with 0 after its service.
TEST_F(DesktopSmoke, ControlQWithUnsavedChangesAsksFirstAndOnlyDontSaveEndsTheShell) {
  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  ASSERT_TRUE(eventually([&] { return !service_pids(shell).empty(); }, 30s)) << shell.stderr_text();
  const int service = service_pids(shell).back();
  const std::string x0 = page.evaluate(kXValue).value.get<std::string>();
  ASSERT_NO_FATAL_FAILURE(drag_on_stage(page, 480, 270, 560, 270));
  ASSERT_NE(changed_x(page, x0), x0) << "the drag moved nothing";

  const std::string prompt = "document.querySelector('dialog[aria-labelledby=\"close-prompt-title\"]')";
  const auto click = [&](const std::string& name) {
    return page.evaluate("[..." + prompt + ".querySelectorAll('button')].find((b) => b.textContent === " +
                         json(name).dump() + ").click() ?? true");
  };
  ASSERT_NO_FATAL_FAILURE(press("ctrl+q"));
  ASSERT_TRUE(page.wait_for(prompt + "?.textContent.includes('Save changes to this show?') === true", 20s))
      << shell.stderr_text();
  ASSERT_TRUE(click("Cancel").ok);
  EXPECT_TRUE(page.wait_for(prompt + " === null", 5s));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(shell.wait(0ms).has_value()) << "the Shell ended although the quit was cancelled";

  ASSERT_NO_FATAL_FAILURE(focus_window(page));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+q"));
  ASSERT_TRUE(page.wait_for(prompt + " !== null", 20s)) << shell.stderr_text();
  // The page may be gone before its answer to the click arrives.
  (void)click("Don't Save");
  const auto status = shell.wait(60s);
  ASSERT_TRUE(status.has_value()) << "the Shell kept running after Don't Save";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << shell.stderr_text();
  EXPECT_TRUE(eventually([&] { return ::kill(service, 0) != 0; }, 5s)) << "the service was left running";
}

TEST_F(DesktopSmoke, WithATrayAreaAnApprovedCloseHidesTheWindowAndTheShellKeepsRunning) {
  if (on_display({"sh", "-c", "command -v trayer"}).code != 0) GTEST_SKIP() << "trayer is not installed";
  Trayer trayer;
  ASSERT_NO_FATAL_FAILURE(start_trayer(trayer));

  ShellProcess shell(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  ASSERT_EQ(page.evaluate("window.__ORVANTA__.invoke('set_menu_bar_icon', { enabled: true }).then(() => true)").value,
            true);
  ASSERT_EQ(page.evaluate("document.visibilityState").value, "visible");
  ASSERT_TRUE(page.evaluate("window.__ORVANTA__.invoke('approve_close').then(() => true)").ok);
  EXPECT_TRUE(page.wait_for("document.visibilityState === 'hidden'", 15s))
      << page.evaluate("document.visibilityState").value;
  EXPECT_FALSE(shell.wait(2s).has_value()) << "the Shell ended although its icon could bring the window back";
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

TEST_F(DesktopSmoke, ASecondLaunchShowsTheRunningWindowFromTheTrayAndEndsWithZeroStartingNothing) {
  if (on_display({"sh", "-c", "command -v trayer"}).code != 0) GTEST_SKIP() << "trayer is not installed";
  Trayer trayer;
  ASSERT_NO_FATAL_FAILURE(start_trayer(trayer));
  ShellProcess first(kShell, home);
  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(first, page));
  ASSERT_TRUE(eventually([&] { return !service_pids(first).empty(); }, 30s)) << first.stderr_text();
  ASSERT_EQ(page.evaluate("window.__ORVANTA__.invoke('set_menu_bar_icon', { enabled: true }).then(() => true)").value,
            true);
  ASSERT_TRUE(page.evaluate("window.__ORVANTA__.invoke('approve_close').then(() => true)").ok);
  ASSERT_TRUE(page.wait_for("document.visibilityState === 'hidden'", 15s));

  ShellProcess second(kShell, home);
  show_on_display(second);
  ASSERT_TRUE(second.start());
  const auto ended = second.wait(30s);
  ASSERT_TRUE(ended.has_value()) << "the second launch kept running";
  EXPECT_TRUE(ended->exited);
  EXPECT_EQ(ended->code, 0) << second.stderr_text();
  EXPECT_EQ(second.stderr_text().find("8090"), std::string::npos) << second.stderr_text();
  EXPECT_TRUE(page.wait_for("document.visibilityState === 'visible'", 15s)) << "the running window stayed hidden";
  EXPECT_EQ(service_pids(first).size(), 1u) << "a launch started a second service";
  ASSERT_NO_FATAL_FAILURE(stop_shell(first));
}

TEST_F(DesktopSmoke, ASocketLeftByACrashedShellDoesNotStopTheNextLaunch) {
  // A socket file nobody listens on, as a Shell killed with SIGKILL leaves it.
  ShellProcess shell(kShell, home);
  fs::create_directories(shell.data_dir());
  const fs::path socket = shell.data_dir() / "instance.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(socket));

  DevToolsClient page;
  ASSERT_NO_FATAL_FAILURE(start(shell, page));
  // It listens in the old socket's place: the next launch hands over to it.
  ShellProcess next(kShell, home);
  show_on_display(next);
  ASSERT_TRUE(next.start());
  const auto ended = next.wait(30s);
  ASSERT_TRUE(ended.has_value()) << "the next launch kept running";
  EXPECT_EQ(ended->code, 0) << next.stderr_text();
  ASSERT_NO_FATAL_FAILURE(stop_shell(shell));
}

}  // namespace
}  // namespace orvanta::smoke
