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

// A menu shortcut would take its key before the page sees it. True when `event` is a shortcut request
// aimed at `window` that belongs to the page, which is then accepted, so the key reaches the page as an
// ordinary key press: the key of an item marked `key_for_page` always (the page applies its own rule
// for text fields), and the Edit menu's Undo and Redo (Ctrl/Cmd-Z, with Shift, or Ctrl-Y) while no
// editable element has the focus, since the stage's own undo listens for that key.
bool give_key_to_page(QObject* watched, QEvent* event, const QWidget* window);

}  // namespace orvanta::host::qt
