#pragma once
// Drawing the plain menu model with Qt, for the menu bar and the status menu alike.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "host/menu_model.h"

class QEvent;
class QMenu;
class QObject;
class QWebEngineView;
class QWidget;

namespace orvanta::host::qt {

// Qt reads "&" as a mnemonic mark; labels are shown exactly as given.
QString literal_label(const std::string& label);

// Adds `items` to `menu`. Platform items act on `view` (Edit items on its page, View items and About
// on its window); `view` may be null where there is none (the status menu). Every other item hands
// its id to `on_item`.
void fill_menu(QMenu* menu, const std::vector<MenuItem>& items, QWebEngineView* view,
               const std::function<void(const std::string&)>& on_item);

// The Edit menu's Undo and Redo shortcuts would take Ctrl/Cmd-Z (with Shift, or Ctrl-Y) before the page
// sees it unless the focus is in an editable element, and the stage's own undo listens for that key.
// True when `event` is such a shortcut request aimed at `window` while no editable element has the
// focus; it is then accepted, so the key reaches the page as an ordinary key press.
bool give_undo_key_to_page(QObject* watched, QEvent* event, const QWidget* window);

}  // namespace orvanta::host::qt
