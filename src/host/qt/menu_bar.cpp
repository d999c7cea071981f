/*
 * Turns plain menu items into Qt menus and decides which key presses go past those menus to the
 * page. fill_menu() gives an item its label, keys and at most one target: an action of the web
 * page, the window around it, or the on_item callback. It also marks actions whose key belongs to
 * the page, and give_key_to_page() later finds them by searching the window's children, so that
 * mark is the only link between the two. give_key_to_page() must be called from an event filter
 * that sees events before their widgets do.
 */
#include "host/qt/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace orvanta::host::qt {

namespace {

QKeySequence shortcut(const std::string& accelerator) {
  QString text = QString::fromStdString(accelerator);
  // Qt's "Ctrl" is the Command key on macOS and Control elsewhere.
  text.replace("CmdOrCtrl", "Ctrl").replace("CommandOrControl", "Ctrl");
  return QKeySequence(text);
}

QWebEnginePage::WebAction page_action(MenuRole role) {
  switch (role) {
    case MenuRole::Undo: return QWebEnginePage::Undo;
    case MenuRole::Redo: return QWebEnginePage::Redo;
    case MenuRole::Cut: return QWebEnginePage::Cut;
    case MenuRole::Copy: return QWebEnginePage::Copy;
    case MenuRole::Paste: return QWebEnginePage::Paste;
    case MenuRole::SelectAll: return QWebEnginePage::SelectAll;
    // Tells connect_platform_item() that the role is not a page action, so it goes on to the
    // window roles.
    default: return QWebEnginePage::NoWebAction;
  }
}

QList<QKeySequence> standard_keys(MenuRole role) {
  switch (role) {
    case MenuRole::Undo: return QKeySequence::keyBindings(QKeySequence::Undo);
    case MenuRole::Redo: return QKeySequence::keyBindings(QKeySequence::Redo);
    case MenuRole::Cut: return QKeySequence::keyBindings(QKeySequence::Cut);
    case MenuRole::Copy: return QKeySequence::keyBindings(QKeySequence::Copy);
    case MenuRole::Paste: return QKeySequence::keyBindings(QKeySequence::Paste);
    case MenuRole::SelectAll: return QKeySequence::keyBindings(QKeySequence::SelectAll);
    case MenuRole::FullScreen: return QKeySequence::keyBindings(QKeySequence::FullScreen);
    // Qt names no standard key for it; Command-M is the macOS one, and "Ctrl" becomes Command there.
    case MenuRole::Minimize: return {QKeySequence(Qt::CTRL | Qt::Key_M)};
    default: return {};
  }
}

// Only these three may move into the macOS application menu; no other item is placed by its label.
QAction::MenuRole qt_role(MenuRole role) {
  switch (role) {
    case MenuRole::About: return QAction::AboutRole;
    case MenuRole::Preferences: return QAction::PreferencesRole;
    case MenuRole::Quit: return QAction::QuitRole;
    default: return QAction::NoRole;
  }
}

void show_about_box(QWidget* parent) {
  const QString name = QCoreApplication::applicationName();
  auto* box = new QMessageBox(QMessageBox::Information, "About " + name,
                              name + "\nVersion " + QCoreApplication::applicationVersion(), QMessageBox::Ok, parent);
  // show() returns at once, so the box has to outlive this call and free itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

void connect_platform_item(QAction* action, QMenu* menu, MenuRole role, QWebEngineView* view) {
  if (const auto web_action = page_action(role); web_action != QWebEnginePage::NoWebAction) {
    // The page is looked up when the item is triggered, so the view may be given another page
    // after the menu is built. With the view as context, the connection ends when the view goes.
    QObject::connect(action, &QAction::triggered, view, [view, web_action] { view->page()->triggerAction(web_action); });
    return;
  }
  // The view must already sit in its window here, since window() on a parentless widget returns
  // the widget itself. The lambdas keep this raw pointer, so the menu must not outlive the window.
  QWidget* window = view->window();
  switch (role) {
    case MenuRole::About:
      QObject::connect(action, &QAction::triggered, menu, [window] { show_about_box(window); });
      break;
    case MenuRole::FullScreen:
      QObject::connect(action, &QAction::triggered, menu,
                       [window] { window->setWindowState(window->windowState() ^ Qt::WindowFullScreen); });
      break;
    case MenuRole::Minimize:
      QObject::connect(action, &QAction::triggered, menu, [window] { window->showMinimized(); });
      break;
    default: break;
  }
}

// Marks the actions whose key press belongs to the page.
constexpr const char* kKeyForPage = "orvantaKeyForPage";

bool is_page_key(const QKeyEvent* key, const QWidget* window) {
  // The search is recursive and so reaches submenus. Disabled actions count too: their key still
  // goes to the page.
  for (const QAction* action : window->findChildren<QAction*>()) {
    if (!action->property(kKeyForPage).toBool()) continue;
    for (const QKeySequence& sequence : action->shortcuts())
      if (key->keyCombination() == sequence[0] && sequence.count() == 1) return true;
  }
  return false;
}

}  // namespace

QString literal_label(const std::string& label) {
  QString text = QString::fromStdString(label);
  // "Save & Close" becomes "Save && Close", which Qt draws with one "&".
  text.replace('&', "&&");
  return text;
}

void fill_menu(QMenu* menu, const std::vector<MenuItem>& items, QWebEngineView* view,
               const std::function<void(const std::string&)>& on_item) {
  for (const auto& item : items) {
    if (item.role == MenuRole::Separator) {
      menu->addSeparator()->setMenuRole(QAction::NoRole);
      continue;
    }
    // An item with children is only a container: its own id, accelerator and key_for_page are not
    // used.
    if (!item.children.empty()) {
      QMenu* sub = menu->addMenu(literal_label(item.label));
      sub->menuAction()->setMenuRole(QAction::NoRole);
      sub->setEnabled(item.enabled);
      fill_menu(sub, item.children, view, on_item);
      continue;
    }
    QAction* action = menu->addAction(literal_label(item.label));
    action->setMenuRole(qt_role(item.role));
    action->setEnabled(item.enabled);
    // An accelerator of the item's own replaces the standard keys of its role rather than adding
    // to them.
    if (!item.accelerator.empty()) action->setShortcut(shortcut(item.accelerator));
    else if (auto keys = standard_keys(item.role); !keys.isEmpty()) action->setShortcuts(keys);
    if (item.key_for_page) action->setProperty(kKeyForPage, true);
    // An id wins over a role: a Quit item with an id is still placed as Quit but reports to
    // on_item.
    const bool platform_item = item.id.empty() && item.role != MenuRole::None;
    if (platform_item && view) {
      connect_platform_item(action, menu, item.role, view);
    } else if (!item.id.empty()) {
      // The callback and the id are copied, since the item list may be gone by the time the user
      // picks the item.
      QObject::connect(action, &QAction::triggered, menu, [on_item, id = item.id] { on_item(id); });
    }
  }
}

bool give_key_to_page(QObject* watched, QEvent* event, const QWidget* window) {
  if (event->type() != QEvent::ShortcutOverride || !window) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys aimed at another window, such as a dialog, keep their usual handling.
  if (!widget || widget->window() != window) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Tested before the text-field query below, so a marked key goes to the page even while text is
  // being edited.
  if (is_page_key(key, window)) {
    event->accept();
    return true;
  }
  if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo)) return false;
  // An editable element keeps the engine's own handling: its undo is the text's.
  QInputMethodQueryEvent query(Qt::ImEnabled);
  // The query is answered synchronously by the widget itself; if it leaves the value unset, that
  // reads as false and the key goes to the page.
  QCoreApplication::sendEvent(widget, &query);
  if (query.value(Qt::ImEnabled).toBool()) return false;
  event->accept();
  return true;
}

}  // namespace orvanta::host::qt
