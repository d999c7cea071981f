#pragma once
// Menus as plain data: the Shell builds them, the Qt layer renders them, tests read them.
#include <string>
#include <vector>

namespace orvanta::host {

// Platform items the framework provides itself (their behaviour is the system's, not ours).
// About, Preferences and Quit are what the macOS application menu gathers; every other item keeps its
// place, whatever its label says.
enum class MenuRole { None,
                      About,
                      Preferences,
                      Quit,
                      Undo,
                      Redo,
                      Cut,
                      Copy,
                      Paste,
                      SelectAll,
                      FullScreen,
                      Minimize,
                      Separator };

struct MenuItem {
  std::string id;  // e.g. "file_open_show"; events carry it
  std::string label;
  std::string accelerator;  // e.g. "CmdOrCtrl+O"; empty for none
  bool enabled = true;
  MenuRole role = MenuRole::None;
  std::vector<MenuItem> children;  // non-empty: a submenu
  // The page handles this item's key itself (so a text field being typed in keeps it): the menu shows
  // the accelerator, and choosing the item still sends its id, but the key press goes to the page.
  bool key_for_page = false;

  static MenuItem separator() { return MenuItem{"", "", "", true, MenuRole::Separator, {}, false}; }
};

struct Menu {
  std::vector<MenuItem> items;  // top level: one submenu per menu-bar entry
};

}  // namespace orvanta::host
