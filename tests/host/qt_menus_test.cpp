// What only Qt can show: the menu model drawn into the main window's menu bar (titles, separators, key
// sequences, enabled states, labels shown literally), actions handing their ids to the handler, a
// rebuild replacing the whole bar, the menu-bar icon on a system with no tray area, and a status menu
// refresh asked for from a pool thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "app/app_menu.h"
#include "app/shell_state.h"
#include "app/window_lifecycle.h"
#include "fake_host.h"
#include "host/qt/menu_bar.h"
#include "host/qt/qt_host.h"
#include "qt_app.h"
#include "service/daemon_state.h"
#include "service/status_menu.h"
#include "temp_dir.h"

namespace orvanta::host::qt {
namespace {

using namespace std::chrono_literals;

// Declared ahead of the fixture because item() compares labels by it.
QString shown(const QAction* action);

// Gives each test its own host, main window and profile folder on the one shared QApplication.
// What the menus and the exit callback report is collected in `chosen` and `exit_codes`, which the
// tests then compare.
class QtMenus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensure_qt_application(); }

  void SetUp() override {
    host = std::make_shared<QtHost>(Timings::standard(), std::make_unique<testing::FakeLoginItems>(),
                                    [](MessageLevel, const std::string&) {});
    host->create_main_window(profile.path(), BridgeServices{});
    AppEventHandlers handlers;
    // Returning false holds the exit back, so the loop runs on until the test's own poll ends it,
    // and the code stays on record.
    handlers.exit_requested = [this](int code) {
      exit_codes.push_back(code);
      return false;
    };
    host->set_app_event_handlers(std::move(handlers));
    app = AppHandle(host);
    // The state objects are registered before a test builds a menu, makes the tray icon or
    // approves a close.
    app.manage(std::make_shared<app::CloseState>());
    auto client = service::ServiceClient::create(1s);
    app.manage(std::make_shared<service::DaemonState>(profile.path(), *client));
    host->on_menu_event([this](const std::string& id) { chosen.push_back(id); });
  }

  // The result of the removal is dropped because a test that made no icon has nothing to remove.
  void TearDown() override {
    (void)host->tray().remove(kTrayIcon);
    host->release_web_engine();
  }

  // Looked up afresh on each call, so a test that rebuilds the menu reads the new bar and not a
  // kept pointer.
  QMenuBar* bar() { return dynamic_cast<MainWindow*>(host->window(kMainWindow))->menuBar(); }

  QMenu* top(const QString& title) {
    for (QAction* action : bar()->actions())
      if (action->text() == title) return action->menu();
    return nullptr;
  }

  // Matches the label as shown, so a caller writes a single "&" where the action's text holds
  // "&&". Null when no entry has the label.
  static QAction* item(QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions())
      if (shown(action) == label) return action;
    return nullptr;
  }

  // Finds the icon through the application's object tree and takes the last one there; null when
  // there is none.
  static QSystemTrayIcon* tray_icon() {
    auto icons = qApp->findChildren<QSystemTrayIcon*>();
    return icons.isEmpty() ? nullptr : icons.back();
  }

  // Declared before the host and the handle, so it is destroyed after them and the folder outlasts
  // both.
  testing::TempDir profile{"orvanta-qt-menus"};
  std::shared_ptr<QtHost> host;
  AppHandle app;
  std::vector<std::string> chosen;
  std::vector<int> exit_codes;
};

// The label as the user sees it: "&&" is a literal "&" (the labels here have no mnemonics).
QString shown(const QAction* action) {
  // A copy is changed; the action keeps its "&&", which the menu test checks separately.
  QString text = action->text();
  return text.replace("&&", "&");
}

// One line per entry: the label as shown, its key sequence, "off" when disabled; "—" for a separator.
std::vector<std::string> drawn(QMenu* menu) {
  std::vector<std::string> lines;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines.push_back("—");
      continue;
    }
    // The parts are added in a fixed order: label, keys, "off", ">". So a disabled entry reads
    // "Gone.orvanta off" and a submenu "Open Recent >".
    std::string line = shown(action).toStdString();
    // Portable text spells the keys the same way on every platform and in every language, so the
    // expected lines can be plain strings.
    const QString keys = action->shortcut().toString(QKeySequence::PortableText);
    if (!keys.isEmpty()) line += " [" + keys.toStdString() + "]";
    if (!action->isEnabled()) line += " off";
    if (action->menu()) line += " >";
    lines.push_back(line);
  }
  return lines;
}

TEST_F(QtMenus, TheModelIsDrawnIntoTheMenuBarWithItsKeysAndLiteralLabels) {
  // Only this file is written to disk. The second path names nothing, which is why its entry is
  // expected to be drawn but disabled.
  const std::string present = (profile / "Rock & Roll.orvanta").string();
  std::ofstream(present) << "{}";
  ASSERT_TRUE(app::install_app_menu(app, {present, (profile / "Gone.orvanta").string()}));

  QStringList titles;
  for (QAction* action : bar()->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"Orvanta", "File", "Edit", "Show", "View"}));
  EXPECT_EQ(drawn(top("Orvanta")), (std::vector<std::string>{"About Orvanta", "—", "Preferences... [Ctrl+,]", "—",
                                                             "Check for updates", "Quit Orvanta [Ctrl+Q]"}));
  EXPECT_EQ(drawn(top("File")),
            (std::vector<std::string>{"Open Show... [Ctrl+O]", "Open Recent >", "Save Show [Ctrl+S]",
                                      "Save Show As\u2026 [Ctrl+Shift+S]"}));
  EXPECT_EQ(drawn(top("Show")), (std::vector<std::string>{"New [Ctrl+N]", "Preview [Ctrl+P]", "Apply [Ctrl+Return]",
                                                          "—", "Next Preset [Alt+Down]", "Previous Preset [Alt+Up]"}));
  QMenu* recent = item(top("File"), "Open Recent")->menu();
  EXPECT_EQ(drawn(recent), (std::vector<std::string>{"Rock & Roll.orvanta", "Gone.orvanta off"}));
  EXPECT_EQ(recent->actions()[0]->text(), "Rock && Roll.orvanta") << "the '&' must not become a mnemonic";

  // The standard keys differ by platform and can be several per action, so the full lists are
  // compared with Qt's own bindings.
  const auto undo = QKeySequence::keyBindings(QKeySequence::Undo);
  EXPECT_EQ(item(top("Edit"), "Undo")->shortcuts(), undo);
  EXPECT_EQ(item(top("Edit"), "Select All")->shortcuts(), QKeySequence::keyBindings(QKeySequence::SelectAll));
  EXPECT_EQ(item(top("View"), "Full Screen")->shortcuts(), QKeySequence::keyBindings(QKeySequence::FullScreen));
  // The lines of these menus would carry the platform's keys, so only the number of entries is
  // compared.
  EXPECT_EQ(drawn(top("Edit")).size(), 7u);
  EXPECT_EQ(drawn(top("View")).size(), 2u);

  // Only About, Preferences and Quit may be moved into the macOS application menu.
  std::set<std::string> with_roles;
  for (QAction* action : bar()->actions()) {
    // Qt's default role lets it pick an item for the application menu by its wording. An entry
    // left at that default would turn up in `with_roles` and fail the comparison below.
    EXPECT_EQ(action->menuRole(), QAction::NoRole);
    for (QAction* entry : action->menu()->actions())
      if (entry->menuRole() != QAction::NoRole) with_roles.insert(shown(entry).toStdString());
  }
  EXPECT_EQ(with_roles, (std::set<std::string>{"About Orvanta", "Preferences...", "Quit Orvanta"}));
  EXPECT_EQ(item(top("Orvanta"), "Preferences...")->menuRole(), QAction::PreferencesRole);
  EXPECT_EQ(item(top("Orvanta"), "Quit Orvanta")->menuRole(), QAction::QuitRole);
}

// A shortcut request is what Qt sends before it lets a menu take a key; accepting it hands the key to
// the focused widget, the page, instead.
bool handed_to_page(QWidget* window, QWidget* target, QKeyCombination keys) {
  QKeyEvent request(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
  // A new key event starts out accepted. Without this the final isAccepted() would hold even if
  // give_key_to_page had left the event alone.
  request.ignore();
  return give_key_to_page(target, &request, window) && request.isAccepted();
}

TEST_F(QtMenus, TheShowMenusKeysGoToThePageWhateverHasTheFocus) {
  ASSERT_TRUE(app::install_app_menu(app, {}));
  auto* window = dynamic_cast<MainWindow*>(host->window(kMainWindow));
  QWidget* page = window->view();
  const auto handed = [&](QWidget* target, QKeyCombination keys) { return handed_to_page(window, target, keys); };
  // These are the keys drawn in the Show menu. Ctrl+Return is among them while Ctrl+Enter is in
  // the refused list below, because Qt treats the keypad's Enter as a different key.
  for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_Return,
                                     Qt::ALT | Qt::Key_Down, Qt::ALT | Qt::Key_Up})
    EXPECT_TRUE(handed(page, keys)) << QKeySequence(keys).toString().toStdString();
  // The menu's own items keep their keys; a key no item has is nobody's business here.
  for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_O, Qt::CTRL | Qt::Key_Q,
                                     Qt::ALT | Qt::Key_Left, Qt::CTRL | Qt::Key_Enter})
    EXPECT_FALSE(handed(page, keys)) << QKeySequence(keys).toString().toStdString();
  // Another window's keys are its own.
  QWidget other;
  // The same Ctrl+N was handed over above, so only the target widget makes the difference.
  EXPECT_FALSE(handed(&other, Qt::CTRL | Qt::Key_N));
}

TEST_F(QtMenus, ChoosingAnItemHandsItsIdToTheHandlerAndARebuildReplacesTheBar) {
  const std::string present = (profile / "First.orvanta").string();
  std::ofstream(present) << "{}";
  ASSERT_TRUE(app::install_app_menu(app, {present}));
  // A QPointer turns null when its menu is deleted, so the test can watch for the deletion without
  // touching freed memory.
  QPointer<QMenu> old_file = top("File");
  item(top("Orvanta"), "Check for updates")->trigger();
  item(item(top("File"), "Open Recent")->menu(), "First.orvanta")->trigger();
  item(top("File"), "Save Show")->trigger();
  item(top("Show"), "Apply")->trigger();
  // trigger() reaches the handler before it returns, so the list is complete without running the
  // loop. The recent file's id ends in its position in the list, 0 for the first.
  EXPECT_EQ(chosen, (std::vector<std::string>{"app_check_for_updates", "file_open_recent_0", "file_save_show",
                                              "show_apply"}));

  ASSERT_TRUE(app::install_app_menu(app, {}));
  // The old menus may be deleted only once the loop runs, so the test waits for the pointer to
  // clear instead of checking at once.
  ASSERT_TRUE(testing::run_event_loop_until([&] { return old_file.isNull(); })) << "the old menus must go";
  EXPECT_EQ(bar()->actions().size(), 5);
  // An empty list still draws one entry, disabled, so the submenu is not blank.
  EXPECT_EQ(drawn(item(top("File"), "Open Recent")->menu()), std::vector<std::string>{"No Recent Files off"});
}

TEST_F(QtMenus, WithNoTrayAreaTheIconIsStillMadeAndAnApprovedCloseCloses) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray area";
  ASSERT_TRUE(service::create_tray(app));
  EXPECT_TRUE(host->tray().exists(kTrayIcon));
  // Existing and being visible are separate answers. With an icon nobody can see, the approved
  // close at the end has to lead to an exit request.
  EXPECT_FALSE(host->tray().can_be_seen(kTrayIcon));
  QSystemTrayIcon* icon = tray_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "Orvanta");
  // A mask icon may be recoloured by the platform, so only its shape counts, which is what the
  // pixel checks below rely on.
  EXPECT_TRUE(icon->icon().isMask());
  EXPECT_EQ(icon->icon().availableSizes(), (QList<QSize>{QSize(36, 36)}));
  ASSERT_NE(icon->contextMenu(), nullptr);
  EXPECT_EQ(icon->contextMenu()->actions().size(), 7);
  EXPECT_EQ(drawn(icon->contextMenu())[3], "Open Orvanta");

  // The stored glyph: 36 × 36, one colour, shaped only by its alpha.
  auto image = host->tray().load_image(service::kTrayIconImage);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 36);
  EXPECT_EQ(image->height, 36);
  std::set<int> colours;
  int inked = 0;
  // Four bytes per pixel, alpha last. Fully transparent pixels are skipped because their colour is
  // not seen; the others are packed into one number, so 255, 128, 0 becomes 0xFF8000, and a second
  // colour would make the set grow.
  for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
    if (image->rgba[i + 3] == 0) continue;
    ++inked;
    colours.insert(image->rgba[i] << 16 | image->rgba[i + 1] << 8 | image->rgba[i + 2]);
  }
  EXPECT_EQ(colours.size(), 1u);
  EXPECT_GT(inked, 100);
  // Half of the 36 × 36 area is 648 pixels, so between 101 and 647 inked ones pass.
  EXPECT_LT(inked, 36 * 36 / 2) << "an outline glyph, not a filled square";
  EXPECT_EQ(host->tray().load_image(":/resources/no-such-image.png").error(),
            ":/resources/no-such-image.png is not a readable image");

  Window* window = host->window(kMainWindow);
  ASSERT_TRUE(window->show());
  // The handler has to be in place before the close is approved. The fixture refuses the exit, so
  // the window is seen to go while the process lives on.
  ASSERT_TRUE(app::install_close_handler(app));
  ASSERT_TRUE(app::approve_close(app));
  ASSERT_TRUE(testing::run_event_loop_until([&] { return !exit_codes.empty(); }));
  EXPECT_FALSE(window->is_visible());
  EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(QtMenus, ARefreshFromAPoolThreadRunsOnTheMainThreadAndReturns) {
  ASSERT_TRUE(service::create_tray(app));
  QSystemTrayIcon* icon = tray_icon();
  ASSERT_NE(icon, nullptr);
  // Kept as a QPointer because the refresh replaces the menu and may delete it. Either way the new
  // menu differs from what this holds afterwards.
  QPointer<QMenu> before = icon->contextMenu();
  std::atomic<bool> returned{false};
  app.spawn_blocking([&] {
    service::refresh_status_menu(app);
    // Set only after the refresh has come back, so the loop ending well proves that the call
    // returned.
    returned = true;
  });
  // Meanwhile the main thread keeps building the menu itself, taking the same locks.
  ASSERT_TRUE(testing::run_event_loop_until([&] {
    // Runs on each tick of the poll. A refresh that held a lock while waiting for the main thread
    // would block against this call, and the test would never finish.
    EXPECT_TRUE(service::tray_menu(app));
    return returned.load();
  }));
  ASSERT_NE(icon->contextMenu(), before.data());
  // Widgets belong to the thread that made them, and Qt allows them only on the main thread; this
  // shows the pool thread did not build the menu itself.
  EXPECT_EQ(icon->contextMenu()->thread(), qApp->thread());
  EXPECT_EQ(icon->contextMenu()->actions().size(), 7);
}

}  // namespace
}  // namespace orvanta::host::qt
