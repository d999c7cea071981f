// The menu-bar icon and its status menu: the two status lines and the restart item follow the service
// record, creation fails at each of its steps with its own text, turning the icon on and off keeps the
// icon and the stored preference together, and a refresh never fails loudly.
#include "service/status_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_menu.h"
#include "app/shell_state.h"
#include "app/startup.h"
#include "app/window_lifecycle.h"
#include "documents/commands.h"
#include "documents/state.h"
#include "service_harness.h"

namespace orvanta::service {
namespace {

using test::poison;
using test::ServiceHarness;
using Kind = DaemonStatus::Kind;
namespace fs = std::filesystem;

// The whole text a lock reports after `poison`. Tests compare it alone when it is passed through
// unchanged, and behind a prefix when the caller adds one.
const std::string kPoisoned = "poisoned lock: another task failed inside";

// Flattens a menu to one text per entry, so id, label and enabled state are compared in one step:
// the quit item gives `tray_quit|Quit Orvanta|on`, a separator a bare dash.
std::vector<std::string> labels(const host::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items)
    out.push_back(item.role == host::MenuRole::Separator ? "—" : item.id + "|" + item.label + "|" + (item.enabled ? "on" : "off"));
  return out;
}

// Puts a status straight into the shared state. The guard goes on return, which matters because
// building the menu afterwards reads the status through the same lock.
void set_status(ServiceHarness& h, DaemonStatus status) {
  auto guard = h.state->status.lock();
  **guard = std::move(status);
}

// The daemon line is compared whole, with `off`, since it informs and cannot be clicked. Stopped
// shows no reason: the text about port 8090 must not reach the label. The switcher and restart
// lines are checked by prefix, as their endings depend on state that the next two tests cover.
TEST(StatusMenu, SevenEntriesWithTheServiceLineForEachStatus) {
  struct Case {
    DaemonStatus status;
    std::string line;
  };
  const Case cases[] = {
      {DaemonStatus::starting(), "Daemon: Starting"},
      {DaemonStatus::running(), "Daemon: Running"},
      {DaemonStatus::restarting(), "Daemon: Restarting"},
      {DaemonStatus::development_server(), "Daemon: Development server"},
      {DaemonStatus::stopped("Port 8090 is taken"), "Daemon: Stopped"},
  };
  ServiceHarness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    set_status(h, c.status);
    auto menu = tray_menu(h.app);
    ASSERT_TRUE(menu);
    const auto lines = labels(*menu);
    // An assertion rather than an expectation, because the lines below index up to 6.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "tray_daemon_status|" + c.line + "|off");
    // `rfind` with position 0 can match at the start and nowhere else, so this is a starts-with
    // check.
    EXPECT_EQ(lines[0].rfind("tray_atem_status|ATEM: ", 0), 0u);
    EXPECT_EQ(lines[2], "—");
    EXPECT_EQ(lines[3], "tray_open|Open Orvanta|on");
    EXPECT_EQ(lines[4].rfind("tray_restart|Restart Daemon|", 0), 0u);
    EXPECT_EQ(lines[5], "—");
    EXPECT_EQ(lines[6], "tray_quit|Quit Orvanta|on");
  }
}

// The rows follow the order of precedence: reconnecting, then a service that is not up, then an
// unreachable one, then a missing last status, and last the connection itself. The early rows
// carry a fully connected status on purpose, so a rule applied too late would show as "ATEM:
// Connected (ATEM Mini Extreme)".
TEST(StatusMenu, TheSwitcherLineTakesTheFirstRuleThatApplies) {
  const AtemStatus connected{"connected", "connected", "ATEM Mini Extreme", "10.0.0.9"};
  const AtemStatus connecting{"connected", "connecting", std::nullopt, "10.0.0.9"};
  const AtemStatus blank_product{"connected", "connected", "", "10.0.0.9"};
  const AtemStatus no_product{"connected", "connected", std::nullopt, "10.0.0.9"};
  // Differs from `connected` in its first text and has no address. The second text still says
  // connected, so a label built from that alone would wrongly claim a switcher.
  const AtemStatus mock{"mock", "connected", "ATEM Mini Extreme", std::nullopt};
  const AtemStatus dropped{"connected", "disconnected", "ATEM Mini Extreme", "10.0.0.9"};
  struct Case {
    std::string name;
    bool reconnecting;
    DaemonStatus status;
    AtemObservation atem;
    std::string line;
  };
  const Case cases[] = {
      {"reconnecting wins over everything", true, DaemonStatus::stopped("gone"), {connected, true}, "ATEM: Reconnecting"},
      {"service not running", false, DaemonStatus::starting(), {connected, true}, "ATEM: Unavailable"},
      {"stopped with an old status", false, DaemonStatus::stopped("gone"), {connected, true}, "ATEM: Unavailable"},
      {"not reachable", false, DaemonStatus::running(), {connected, false}, "ATEM: Unavailable"},
      {"no last status", false, DaemonStatus::running(), {std::nullopt, true}, "ATEM: Unavailable"},
      {"connecting", false, DaemonStatus::running(), {connecting, true}, "ATEM: Connecting"},
      {"connected with a product", false, DaemonStatus::development_server(), {connected, true}, "ATEM: Connected (ATEM Mini Extreme)"},
      {"connected with an empty product", false, DaemonStatus::running(), {blank_product, true}, "ATEM: Connected"},
      {"connected with no product", false, DaemonStatus::running(), {no_product, true}, "ATEM: Connected"},
      {"the mock is no switcher", false, DaemonStatus::running(), {mock, true}, "ATEM: Disconnected"},
      {"a dropped connection", false, DaemonStatus::running(), {dropped, true}, "ATEM: Disconnected"},
  };
  ServiceHarness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The label is checked twice: here from values passed in, below through the menu, which has to
    // fetch the same three values from the shared state. A failure of the second check alone
    // points at that fetching.
    EXPECT_EQ(atem_status_label(c.reconnecting, c.status, c.atem), c.line);
    // One harness serves all rows without a reset, which works because each round overwrites the
    // flag, the status and the observation.
    h.state->reconnecting = c.reconnecting;
    set_status(h, c.status);
    {
      // The inner block releases this lock before `tray_menu` needs it.
      auto guard = h.state->atem.lock();
      **guard = c.atem;
    }
    auto menu = tray_menu(h.app);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items[0].label, c.line);
  }
}

// Two inputs decide: the status must be Running or Stopped, and the separate `restarting` flag
// must be clear. Running with the flag set is therefore off, and a development server is off even
// with the flag clear.
TEST(StatusMenu, RestartIsOfferedOnlyWhenRunningOrStoppedAndNoRestartIsUnderWay) {
  struct Case {
    DaemonStatus status;
    bool restarting;
    bool enabled;
  };
  const Case cases[] = {
      {DaemonStatus::running(), false, true},
      {DaemonStatus::running(), true, false},
      {DaemonStatus::stopped("x"), false, true},
      {DaemonStatus::stopped("x"), true, false},
      {DaemonStatus::starting(), false, false},
      {DaemonStatus::restarting(), false, false},
      {DaemonStatus::development_server(), false, false},
  };
  ServiceHarness h;
  for (const auto& c : cases) {
    // Running and Stopped each appear twice, so the trace names the flag as well to tell the rows
    // apart.
    SCOPED_TRACE(std::string(daemon_status_label(c.status)) + (c.restarting ? ", restarting" : ""));
    h.state->restarting = c.restarting;
    set_status(h, c.status);
    auto menu = tray_menu(h.app);
    ASSERT_TRUE(menu);
    // Entry 4 is the restart item, a position the first test pins down.
    EXPECT_EQ(menu->items[4].enabled, c.enabled);
  }
}

// Lock errors come back unchanged, while image and icon errors get a prefix naming the step. After
// a failure no icon may be left behind, and the success at the end shows what a complete one looks
// like.
TEST(CreateTray, EachStepFailsWithItsOwnTextAndSuccessGivesTheIcon) {
  struct Case {
    std::string name;
    std::function<void(ServiceHarness&)> prepare;
    std::string error;
  };
  const Case cases[] = {
      {"status lock poisoned", [](ServiceHarness& h) { poison(h.state->status); }, kPoisoned},
      {"atem lock poisoned", [](ServiceHarness& h) { poison(h.state->atem); }, kPoisoned},
      {"image unreadable", [](ServiceHarness& h) { h.host->tray_.load_failure = "not a PNG"; },
       "Could not load menu bar icon: not a PNG"},
      {"icon refused", [](ServiceHarness& h) { h.host->tray_.creation_failure = "no status bar"; },
       "Could not create menu bar icon: no status bar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each row: a poisoned lock or an injected failure kept from the row before
    // could make this one fail at the wrong step.
    ServiceHarness h;
    c.prepare(h);
    Status created = create_tray(h.app);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), c.error);
    EXPECT_FALSE(h.host->tray().exists(host::kTrayIcon));
  }

  ServiceHarness h;
  ASSERT_TRUE(create_tray(h.app));
  auto icon = h.host->tray_.icon(host::kTrayIcon);
  ASSERT_TRUE(icon);
  // Comparing the whole list checks the name and also that the image was loaded just once.
  EXPECT_EQ(h.host->tray_.loaded_images(), std::vector<std::string>{kTrayIconImage});
  // On macOS the system colours a template image itself, from its transparency, so it suits light
  // and dark menu bars.
  EXPECT_TRUE(icon->template_image);
  EXPECT_EQ(icon->tooltip, "Orvanta");
  EXPECT_EQ(icon->menu.items.size(), 7u);
}

// The icon as the command drives it: hooks registered as start-up does, preferences in a temp folder.
struct IconCommand {
  ServiceHarness h;
  fs::path file;
  std::shared_ptr<documents::PreferencesState> preferences;

  // Without a path the file lies in the harness's own data folder; a test passes another path to
  // make storing fail. The preferences object is shared with the app, so `stored` sees what the
  // command changed.
  explicit IconCommand(const fs::path& where = {}) {
    file = where.empty() ? h.data_dir / "preferences.json" : where;
    preferences = std::make_shared<documents::PreferencesState>(file, false);
    h.app.manage(preferences);
    app::register_menu_hooks(h.app);
  }
  // Reads the value in memory, not the file. Tests that care about the write look at the file
  // separately.
  bool stored() {
    auto guard = preferences->menu_bar_icon.lock();
    return **guard;
  }
};

TEST(MenuBarIcon, OnTwiceMakesOneIconAndOneWriteAndOffRemovesIt) {
  IconCommand c;
  ASSERT_TRUE(documents::set_menu_bar_icon(c.h.app, true));
  EXPECT_TRUE(c.h.host->tray().exists(host::kTrayIcon));
  EXPECT_EQ(c.h.host->tray_.icon(host::kTrayIcon)->menu.items.size(), 7u);
  // Removing the file makes a second write visible: had the repeated `true` been stored again, the
  // file would be back.
  fs::remove(c.file);
  ASSERT_TRUE(documents::set_menu_bar_icon(c.h.app, true));
  EXPECT_FALSE(fs::exists(c.file)) << "the same value writes nothing";
  EXPECT_EQ(c.h.host->tray_.creations(), 1);
  ASSERT_TRUE(documents::set_menu_bar_icon(c.h.app, false));
  EXPECT_FALSE(c.h.host->tray().exists(host::kTrayIcon));
  EXPECT_FALSE(c.stored());
}

// The two halves fail on either side of the icon's creation. In both, the icon and the remembered
// value must end up agreeing on off.
TEST(MenuBarIcon, AFailedStoreRemovesTheNewIconAndAFailedCreationStoresNothing) {
  // The parent folder is expected not to exist, so the write fails after the icon was made and the
  // command has to take the icon away again.
  IconCommand unwritable(fs::temp_directory_path() / "orvanta-no-such-folder" / "preferences.json");
  auto stored = documents::set_menu_bar_icon(unwritable.h.app, true);
  ASSERT_FALSE(stored);
  EXPECT_FALSE(unwritable.h.host->tray().exists(host::kTrayIcon));
  EXPECT_FALSE(unwritable.stored());

  IconCommand refused;
  refused.h.host->tray_.creation_failure = "no status bar";
  auto created = documents::set_menu_bar_icon(refused.h.app, true);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "Could not create menu bar icon: no status bar");
  EXPECT_FALSE(fs::exists(refused.file));
  EXPECT_FALSE(refused.stored());
}

// Runs through one icon's life in order: a refresh before it exists, one that works, one where the
// host rejects the menu, and one where the state cannot be read.
TEST(MenuBarIcon, RefreshesFollowTheStatusAndAFailureKeepsTheOldMenu) {
  IconCommand c;
  // The harness keeps its own counting hook, so the refresh is called here as the hook would.
  ::testing::internal::CaptureStderr();
  refresh_status_menu(c.h.app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no icon: nothing to refresh, nothing reported";

  ASSERT_TRUE(documents::set_menu_bar_icon(c.h.app, true));
  // Changing the status does not touch the menu already shown; the refresh on the next line
  // carries it over.
  set_status(c.h, DaemonStatus::running());
  refresh_status_menu(c.h.app);
  EXPECT_EQ(c.h.host->tray_.menu(host::kTrayIcon)->items[1].label, "Daemon: Running");

  c.h.host->tray_.set_menu_failure = "menu facility gone";
  // The state now says Stopped while the menu still says Running, so a menu replaced in spite of
  // the failure would be noticed.
  set_status(c.h, DaemonStatus::stopped("x"));
  ::testing::internal::CaptureStderr();
  refresh_status_menu(c.h.app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not update the menu bar: menu facility gone\n");
  EXPECT_EQ(c.h.host->tray_.menu(host::kTrayIcon)->items[1].label, "Daemon: Running");

  // Clears the first failure, so the next message can come only from the poisoned lock.
  c.h.host->tray_.set_menu_failure.reset();
  poison(c.h.state->atem);
  ::testing::internal::CaptureStderr();
  refresh_status_menu(c.h.app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not update the menu bar: " + kPoisoned + "\n");
  EXPECT_EQ(c.h.host->tray_.menu(host::kTrayIcon)->items[1].label, "Daemon: Running");
}

// A restart from the menu can fail in two places. If the status cannot be read, the request is
// dropped with a log entry, and neither the counter nor the launches move. If the service is busy,
// the user gets an error dialog and again nothing is launched.
TEST(TrayRestart, APoisonedStatusIsLoggedAndAFailedRestartIsShownInADialog) {
  ServiceHarness poisoned;
  poison(poisoned.state->status);
  app::handle_menu_event(poisoned.app, "tray_restart");
  EXPECT_TRUE(poisoned.has_log("ERROR", "Cannot request manual restart: " + kPoisoned));
  EXPECT_EQ(poisoned.state->manual_restarts, 0u);
  EXPECT_TRUE(poisoned.launches().empty());

  ServiceHarness busy;
  set_status(busy, DaemonStatus::starting());
  app::handle_menu_event(busy.app, "tray_restart");
  // The dialog is polled for, as it need not be there yet when the menu event returns.
  ASSERT_TRUE(ServiceHarness::eventually([&] { return !busy.host->dialogs_.messages().empty(); }));
  const auto message = busy.host->dialogs_.messages().front();
  EXPECT_EQ(message.title, "Orvanta");
  EXPECT_EQ(message.text, "The daemon is already starting or restarting.");
  EXPECT_EQ(message.level, host::MessageLevel::Error);
  EXPECT_TRUE(busy.launches().empty());
}

// Here for the logger the harness installs: the close and quit that pass unasked leave a warning.
TEST(PageCannotAnswer, ACloseAndAQuitThatPassUnaskedAreLogged) {
  ServiceHarness h;
  h.app.manage(std::make_shared<app::CloseState>());
  ASSERT_TRUE(app::install_close_handler(h.app));
  h.host->page_alive = false;
  // True lets the window close. With the page unable to answer, waiting for its approval would
  // leave the user with a window that cannot be closed.
  EXPECT_TRUE(h.host->main_window.close_handler());
  app::handle_menu_event(h.app, "app_quit");
  EXPECT_TRUE(h.has_log("WARN", "The editor page cannot answer; the window closes without asking.")) << h.log_text();
  EXPECT_TRUE(h.has_log("WARN", "The editor page cannot answer; the application quits without asking.")) << h.log_text();
  // After both the close and the quit there is exactly one exit request, with code 0.
  EXPECT_EQ(h.host->exit_requests(), std::vector<int>{0});
}

}  // namespace
}  // namespace orvanta::service
